// The library against the tiravo-sim program, as a person rehearses with it:
// a server that falls silent (--silent-after) is reported lost.
#ifdef TIRAVO_SIM_PATH
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "TiravoAPI.h"
#include "eventually.h"
#include "log_file.h"
#include "program_run.h"
#include "temp_dir.h"
#include "udp_peer.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// Runs the simulator program on a worker thread while the test's own thread connects the library
// to it, so the two sides meet over loopback UDP. The port has to be bound before the connect, and
// samples are awaited first so that the later silence follows a working stream. The quit command
// then ends the program, and its exit status and output are checked.
TEST(SimulatorProgramLoss, ASimulatorThatFallsSilentIsReportedLost) {
  TempDir log;
  ASSERT_EQ(tr_SetLogger(1, log.File("library.log").c_str()), RC_SUCCESS);
  ASSERT_EQ(tr_SetConnectionLossTimeout(1000), RC_SUCCESS);
  const int serverPort = FreeUdpPort();
  const int listenPort = FreeUdpPort();
  ProgramRun run({"--listen", "127.0.0.1:" + std::to_string(serverPort), "--send",
                  "127.0.0.1:" + std::to_string(listenPort), "--silent-after", "3"});
  run.limit = 60s;
  // The lambda copies `run`, so the limit has to be set before this line. The future's destructor
  // waits for the task, so a failed assertion below still blocks until RunProgram returns.
  auto program = std::async(std::launch::async, [run] { return RunProgram(TIRAVO_SIM_PATH, run); });
  ASSERT_TRUE(WaitUntilUdpPortBound(serverPort, 10s));

  tr_SetConnectionTimeout(2);
  ASSERT_EQ(tr_Connect("127.0.0.1", serverPort, "127.0.0.1", listenPort), RC_SUCCESS);
  GazeSampleStruct sample{};
  EXPECT_TRUE(Eventually([&] { return tr_GetSample(&sample) == RC_SUCCESS; }, 5s));
  // Silent from 3 s on, lost one second later.
  EXPECT_TRUE(Eventually([] { return tr_IsConnected() == RC_NOT_CONNECTED; }, 30s, 10ms));
  EXPECT_EQ(tr_GetSample(&sample), RC_NOT_CONNECTED);
  EXPECT_TRUE(LogContains(log.File("library.log"), "connection lost"));

  // The library's connection is gone by now, so a socket of its own carries the quit command.
  UdpPeer peer;
  peer.SendTo("127.0.0.1", serverPort, "ET_QUT\n");
  const ProgramResult result = program.get();
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("silent from now on"), std::string::npos) << result.output;
  tr_SetConnectionLossTimeout(5000);
}

}  // namespace
}  // namespace tiravo::test
#endif
