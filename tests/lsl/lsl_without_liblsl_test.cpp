// The outlet's start where liblsl cannot be loaded (the setting names a
// library that is not there), and its refusals: the result code and a log
// line, and nothing else of the session changes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "eventually.h"
#include "lsl_fixture.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

class LslWithoutLiblsl : public SimulatorTest {
 protected:
  void SetUp() override {
    UseLoopbackLslConfig();
    setenv("TIRAVO_LSL_LIBRARY", folder_.File("no-such-liblsl.so").c_str(), 1);
  }
  TempDir folder_;
};

TEST_F(LslWithoutLiblsl, StartGivesTheResultCodeAndALogLineAndTheSessionGoesOn) {
  const std::string log = folder_.File("library.log");
  ASSERT_EQ(tr_SetLogger(1, log.c_str()), RC_SUCCESS);
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  GazeSampleStruct sample{};
  ASSERT_TRUE(Eventually([&] { return tr_GetSample(&sample) == RC_SUCCESS; }, 5s));

  EXPECT_EQ(tr_StartLslOutlet("Gaze", "tiravo-test"), RC_LSL_NOT_AVAILABLE);
  EXPECT_STREQ(tr_GetResultCodeName(RC_LSL_NOT_AVAILABLE), "RC_LSL_NOT_AVAILABLE");
  const std::string logged = FileText(log);
  EXPECT_NE(logged.find("LSL outlet not started: liblsl cannot be loaded"), std::string::npos)
      << logged;
  EXPECT_NE(logged.find("no-such-liblsl.so"), std::string::npos) << logged;
  LslOutletStatusStruct status{};
  status.size = sizeof status;
  ASSERT_EQ(tr_GetLslOutletStatus(&status), RC_SUCCESS);
  EXPECT_EQ(status.running, 0);
  EXPECT_EQ(status.samplesSent, 0);

  // The session goes on as before.
  EXPECT_EQ(tr_IsConnected(), RC_SUCCESS);
  GazeSampleStruct later{};
  EXPECT_TRUE(Eventually(
      [&] { return tr_GetSample(&later) == RC_SUCCESS && later.timestamp > sample.timestamp; },
      5s));
  GazeSampleStruct queued[16];
  EXPECT_GT(tr_ReadSamples(queued, 16), 0);
  EXPECT_EQ(tr_StopLslOutlet(), RC_SUCCESS);
  EXPECT_EQ(tr_IsConnected(), RC_SUCCESS);
}

TEST_F(LslWithoutLiblsl, RefusalsComeBeforeLiblslIsLookedFor) {
  const std::string tooLong(256, 'x');
  struct Case {
    const char* name;
    const char* sourceId;
    int expected;
  };
  // Not connected: the names are checked first, then the connection.
  for (const Case& c :
       {Case{nullptr, "id", RC_WRONG_PARAMETER}, Case{"", "id", RC_WRONG_PARAMETER},
        Case{tooLong.c_str(), "id", RC_WRONG_PARAMETER},
        Case{"Gaze", tooLong.c_str(), RC_WRONG_PARAMETER}, Case{"Gaze", nullptr, RC_NOT_CONNECTED},
        Case{"Gaze", "", RC_NOT_CONNECTED}}) {
    EXPECT_EQ(tr_StartLslOutlet(c.name, c.sourceId), c.expected)
        << (c.name ? c.name : "null") << " / " << (c.sourceId ? c.sourceId : "null");
  }
  EXPECT_EQ(tr_StopLslOutlet(), RC_SUCCESS);
  EXPECT_EQ(tr_GetLslOutletStatus(nullptr), RC_WRONG_PARAMETER);
  LslOutletStatusStruct small{};
  small.size = sizeof small - 8;
  EXPECT_EQ(tr_GetLslOutletStatus(&small), RC_WRONG_PARAMETER);
}

}  // namespace
}  // namespace tiravo::test
