// The C session example (examples/session.c) against a simulator on free
// loopback ports: the whole session as its comment promises, and a failing
// call in the middle said with its code and meaning, the session still
// ending cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"
#include "text_files.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct SessionRun {
  TempDir data;
  int examplePort = FreeUdpPort();
  sim::Simulator simulator{[this] {
    sim::SimulatorConfig config;
    config.listen = {"127.0.0.1", 0};
    config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(examplePort)};
    config.dataDirectory = data.path() / "server";
    return config;
  }()};

  SessionRun() { simulator.start(); }

  ProgramResult Run() {
    ProgramRun run({std::to_string(simulator.listenPort()), std::to_string(examplePort)});
    // No display: the calibration runs unseen. The trigger port is a plain file.
    const fs::path port = data.path() / "trigger-port";
    std::ofstream(port, std::ios::binary).flush();
    run.environment = {
        {"DISPLAY", ""}, {"TIRAVO_DISPLAY", "headless"}, {"TIRAVO_PORT_DEVICE", port.string()}};
    run.limit = std::chrono::seconds(100);
    return RunProgram(TIRAVO_SESSION_PATH, run);
  }
};

TEST(SessionExample, CalibratesValidatesRecordsThreeTrialsAndSaves) {
  SessionRun session;
  const ProgramResult result = session.Run();
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  for (const char* expected :
       {"connected to 127.0.0.1:", "calibrating on 9 points", "accuracy: left eye (",
        "AOI \"centre\" defined", "trial 3: 250 samples", "saved session-", "disconnected"}) {
    EXPECT_NE(result.output.find(expected), std::string::npos) << expected << "\n"
                                                               << result.output;
  }
  EXPECT_TRUE(session.simulator.waitForReceived(
      [](const sim::ReceivedDatagram& d) { return d.bytes.starts_with("ET_CAL 9"); }, 1s));
  EXPECT_TRUE(session.simulator.waitForCommand("ET_VLX", 1s));

  // The data file holds each trial between its two remarks, in order.
  std::vector<fs::path> saved(fs::directory_iterator(session.data.path() / "server"),
                              fs::directory_iterator());
  ASSERT_EQ(saved.size(), 1u) << result.output;
  EXPECT_TRUE(saved[0].filename().string().starts_with("session-"));
  std::vector<std::string> trialRemarks;
  for (const std::string& line : FileLinesStartingWith(saved[0], "MSG ")) {
    if (line.find("\"TRIAL ") != std::string::npos) trialRemarks.push_back(line);
  }
  const std::vector<std::string> expected = {"TRIAL 1 START", "TRIAL 1 END", "TRIAL 2 START",
                                             "TRIAL 2 END",   "TRIAL 3 START", "TRIAL 3 END"};
  ASSERT_EQ(trialRemarks.size(), expected.size()) << result.output;
  for (size_t index = 0; index < expected.size(); ++index) {
    EXPECT_NE(trialRemarks[index].find(expected[index]), std::string::npos) << trialRemarks[index];
  }
  // About 250 samples a trial; loose, as the first may have been sent
  // before the recording began.
  EXPECT_GE(FileLinesStartingWith(saved[0], "SMP ").size(), 500u);
}

TEST(SessionExample, AFailedCallIsSaidWithItsCodeAndTheSessionStillDisconnects) {
  SessionRun session;
  // The server never confirms the start of the recording.
  session.simulator.setFault("ET_REC", {.dropFirst = 1000});
  const ProgramResult result = session.Run();
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 1) << result.output;
  EXPECT_NE(result.output.find("session: tr_StartRecording failed with code 131 "
                               "(RC_RESPONSE_TIMEOUT: the server did not answer in time"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("trial 1"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("disconnected"), std::string::npos) << result.output;
  // The disconnect stopped the sample stream on the server.
  EXPECT_TRUE(session.simulator.waitForCommand("ET_EST", 1s));
}

}  // namespace
}  // namespace tiravo::test
