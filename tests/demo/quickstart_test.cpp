// The C quickstart example against a simulator on free loopback ports: it
// must do what its comment promises, as a user copying it would see.
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace tiravo::test {
namespace {

TEST(QuickstartProgram, ReadsHundredSamplesAndAFixationThenDisconnects) {
  const int quickstartPort = FreeUdpPort();
  sim::SimulatorConfig config;
  config.listen = {"127.0.0.1", 0};
  config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(quickstartPort)};
  sim::Simulator simulator(config);
  simulator.start();
  // One tracked eye: its fixations name it, and the quickstart prints that eye.
  simulator.configure([](auto& s) { s.eyeMode = sim::EyeMode::MonocularLeft; });

  const ProgramResult result = RunProgram(
      TIRAVO_QUICKSTART_PATH,
      ProgramRun({std::to_string(simulator.listenPort()), std::to_string(quickstartPort)}));
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("connected to 127.0.0.1:" + std::to_string(simulator.listenPort())),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("sample 100: time "), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("fixation: eye l (left) at ("), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("disconnected"), std::string::npos) << result.output;
  // The disconnect stopped the sample stream on the server.
  EXPECT_TRUE(simulator.waitForCommand("ET_EST", std::chrono::seconds(1)));
}

TEST(QuickstartProgram, RefusesAPortThatIsNotOne) {
  const ProgramResult result = RunProgram(TIRAVO_QUICKSTART_PATH, ProgramRun({"70000"}));
  EXPECT_EQ(result.exitStatus, 2) << result.output;
  EXPECT_NE(result.output.find("usage: quickstart"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace tiravo::test
