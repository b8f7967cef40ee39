// tr_SendCommand and the keyword commands of tr_Log against the simulator.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "log_file.h"
#include "simulator_fixture.h"
#include "temp_dir.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

class InternalCommandsThreads : public SimulatorTest {
 protected:
  void SetUp() override {
    StartSimulator();
    ASSERT_EQ(Connect(), RC_SUCCESS);
    // The last command of the connect's stream start has arrived.
    ASSERT_TRUE(simulator().waitForCommand("ET_FIX", 2s));
    // The tests compare the whole list of received commands, so those of the connect must be gone.
    simulator().clearReceived();
  }
};

TEST_F(InternalCommandsThreads, SendCommandPassesAllButTheManagedWords) {
  EXPECT_EQ(tr_SendCommand("ET_REC"), RC_SUCCESS);
  EXPECT_TRUE(simulator().waitForCommand("ET_REC", 1s));
  EXPECT_EQ(tr_SendCommand("ET_CAL 5"), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SendCommand("XXET_SRTXX"), RC_WRONG_PARAMETER);  // containment
  EXPECT_EQ(tr_SendCommand("ET_REM \"a\"\nET_PDI 1"), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SendCommand(nullptr), RC_WRONG_PARAMETER);
  // A refused command gives nothing to wait for. The pause gives one that was sent by mistake time
  // to arrive and show up in the exact list below.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(CommandsReceived(), std::vector<std::string>{"ET_REC"});
  tr_Disconnect();
  EXPECT_EQ(tr_SendCommand("ET_REC"), RC_NOT_CONNECTED);
}

TEST_F(InternalCommandsThreads, FunctionalityWithoutColonStartsEyeImages) {
  EXPECT_EQ(tr_Log("ENABLE API FUNCTIONALITY EYEIMAGE_STREAMING"), RC_SUCCESS);
  EXPECT_TRUE(simulator().waitForCommand("ET_SIM", 10s));
  EXPECT_EQ(tr_Log("DISABLE API FUNCTIONALITY: EYEIMAGE_STREAMING"), RC_SUCCESS);
  EXPECT_TRUE(simulator().waitForCommand("ET_EIM", 10s));
  EXPECT_EQ(tr_Log("DISABLE API FUNCTIONALITY: RAW_DATA_STREAMING EVENT_DATA_STREAMING"), RC_SUCCESS);
  // The last of the stream stops has come; the list holds all, in order.
  EXPECT_TRUE(simulator().waitForCommand("ET_EFX", 10s));
  // "ET_SIM 10" and "ET_EIM" are the start and stop of the eye images, also when the enabling line
  // lacks its colon. The two stream stops follow from the second disable line.
  EXPECT_EQ(CommandsReceived(),
            (std::vector<std::string>{"ET_SIM 10", "ET_EIM", "ET_EST", "ET_EFX"}));
  // The switches live as long as the library: back to their defaults.
  tr_Disconnect();
  tr_Log("ENABLE API FUNCTIONALITY: RAW_DATA_STREAMING EVENT_DATA_STREAMING");
}

TEST_F(InternalCommandsThreads, DataListenerLeavesTheStreamsRunningAtDisconnect) {
  // With the listener on, the disconnect sends no stop commands. The list was cleared in SetUp, so
  // it must still be empty after the pause.
  EXPECT_EQ(tr_Log("ENABLE API FUNCTIONALITY: DATA_LISTENER"), RC_SUCCESS);
  tr_Disconnect();
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(CommandsReceived().empty());
  // The switch outlives the connection, so it is turned off by hand.
  tr_Log("DISABLE API FUNCTIONALITY: DATA_LISTENER");
}

TEST_F(InternalCommandsThreads, KeywordsAreConfirmedNotLogged) {
  TempDir dir;
  const std::string path = dir.File("k.log");
  ASSERT_EQ(tr_SetLogger(1, path.c_str()), RC_SUCCESS);
  EXPECT_EQ(tr_Log("ENABLE API TRACING: TRACE_VESTRA_PLUGIN TRACE_CONFIGURATION_TOOL"), RC_SUCCESS);
  EXPECT_EQ(tr_Log("DISABLE API TRACING: TRACE_VESTRA_PLUGIN"), RC_SUCCESS);
  EXPECT_EQ(tr_Log("ENABLE API FUNCTIONALITY: NOTHING_KNOWN"), RC_SUCCESS);
  EXPECT_EQ(tr_Log("a plain line"), RC_SUCCESS);
  // Each keyword that is switched on gives one line, in the library's order and not the command's:
  // TRACE_CONFIGURATION_TOOL comes first although it was named second. Switching off and an
  // unknown word both return success but add no line, and the command text itself is not logged
  // either.
  EXPECT_EQ(ReadLogTexts(path),
            (std::vector<std::string>{"Tiravo API ApiLogger - Status: 1",
                                      "TRACE_CONFIGURATION_TOOL activated",
                                      "TRACE_VESTRA_PLUGIN activated", "a plain line"}));
}

}  // namespace
}  // namespace tiravo::test
