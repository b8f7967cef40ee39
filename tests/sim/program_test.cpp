// The tiravo-sim program as a person starts it: its command line, and a
// running program answering over loopback until "ET_QUT".
#include <fstream>
#include <future>

#include "program_run.h"
#include "raw_udp_client.h"
#include "udp_peer.h"

namespace tiravo::sim::test {
namespace {

using tiravo::test::ProgramResult;
using tiravo::test::ProgramRun;
using tiravo::test::RunProgram;

ProgramResult runSimulator(std::vector<std::string> arguments) {
  ProgramRun run(std::move(arguments));
  run.limit = std::chrono::seconds(20);
  return RunProgram(TIRAVO_SIM_PATH, run);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(SimulatorProgram, CommandLinesThatDoNotStartIt) {
  TemporaryFolder folder;
  { std::ofstream(folder.path() / "plain-file") << "not a folder"; }
  const std::string underAFile = (folder.path() / "plain-file" / "data").string();
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string output;
  };
  const Case cases[] = {
      {{"--foo"}, 2, "unknown option --foo"},
      {{"--foo", "bar"}, 2, "unknown option --foo"},
      {{"--device", "LYN", "--bogus"}, 2, "unknown option --bogus"},
      {{"--rate"}, 2, "--rate needs a value"},
      {{"--scene-rate", "0"}, 2, "bad value for --scene-rate: 0"},
      {{"--device", "EYELINK"},
       2,
       "bad value for --device: EYELINK (one of LYN, LYN_OEM, QUOVA, MRI, MEG, ORM, NOX, CUSTOM or "
       "UNKNOWN)"},
      {{"--version", "2.x"}, 2, "bad value for --version: 2.x"},
      {{"--clock-offset", "3s"}, 2, "bad value for --clock-offset: 3s (milliseconds"},
      {{"--clock-drift", "1e6"}, 2, "bad value for --clock-drift: 1e6"},
      {{"--gaze-noise", "-1"}, 2, "bad value for --gaze-noise: -1 (pixels"},
      {{"--sample-loss", "101"}, 2, "bad value for --sample-loss: 101 (a per cent from 0 to 100)"},
      {{"--sample-reorder", "-1"}, 2, "bad value for --sample-reorder: -1"},
      {{"--sample-duplicate", "x"}, 2, "bad value for --sample-duplicate: x"},
      {{"--version"}, 0, "tiravo-sim " TIRAVO_SIM_PROGRAM_VERSION "\n"},
      {{"--version", "--device", "NOX"}, 0, "tiravo-sim " TIRAVO_SIM_PROGRAM_VERSION "\n"},
      {{"--help"}, 0, "--server-version X.Y.Z"},
      {{"--listen", "127.0.0.1:0", "--data-dir", underAFile},
       1,
       "cannot create the data folder " + underAFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    const ProgramResult result = runSimulator(c.arguments);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.output;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << result.output;
  }
}

// Runs the program on a free port and asks it for its version; ends it with "ET_QUT".
struct RunningProgram {
  std::optional<std::string> versionReply;
  ProgramResult result;
};

RunningProgram askVersionAndQuit(std::vector<std::string> arguments) {
  const Endpoint listen{"127.0.0.1", static_cast<std::uint16_t>(tiravo::test::FreeUdpPort())};
  RawUdpClient client;
  arguments.insert(arguments.end(), {"--listen", listen.text(), "--send", client.endpoint().text()});
  auto program = std::async(std::launch::async, runSimulator, std::move(arguments));
  RunningProgram running;
  // The program answers once it is up; until then the question goes unanswered.
  const auto deadline = Clock::now() + 10s;
  while (!running.versionReply && Clock::now() < deadline &&
         program.wait_for(0ms) == std::future_status::timeout) {
    running.versionReply = client.ask(listen, "ET_INF ver", "ET_INF", 200ms);
  }
  client.send(listen, "ET_QUT");
  running.result = program.get();
  return running;
}

TEST(SimulatorProgram, RunsWithSampleStreamFaults) {
  const RunningProgram running = askVersionAndQuit(
      {"--sample-loss", "1.5", "--sample-reorder", "0", "--sample-duplicate", "100"});
  EXPECT_TRUE(running.versionReply) << running.result.output;
  EXPECT_EQ(running.result.exitStatus, 0) << running.result.output;
}

TEST(SimulatorProgram, ReportsTheServerVersionItIsGivenUnderEitherName) {
  for (const char* option : {"--server-version", "--version"}) {
    SCOPED_TRACE(option);
    const RunningProgram running = askVersionAndQuit({option, "3.2.1", "--device", "NOX"});
    EXPECT_EQ(running.versionReply, "ET_INF 3.2.1") << running.result.output;
    EXPECT_FALSE(running.result.timedOut);
    EXPECT_EQ(running.result.exitStatus, 0) << running.result.output;
  }
}

TEST(SimulatorProgram, TakesAClockOffsetDriftAndGazeNoise) {
  const RunningProgram running = askVersionAndQuit(
      {"--clock-offset", "-2500.5", "--clock-drift", "-20", "--gaze-noise", "0.5"});
  EXPECT_EQ(running.versionReply, "ET_INF 2.11.3") << running.result.output;
  EXPECT_EQ(running.result.exitStatus, 0) << running.result.output;
}

TEST(SimulatorProgram, VerboseSaysListeningOnceAndTheDataFolderIsCreated) {
  TemporaryFolder folder;
  const auto data = folder.path() / "new" / "data";
  const RunningProgram running = askVersionAndQuit({"--verbose", "--data-dir", data.string()});
  ASSERT_TRUE(running.versionReply) << running.result.output;
  EXPECT_EQ(occurrences(running.result.output, "listening on"), 1u) << running.result.output;
  EXPECT_NE(running.result.output.find("received ET_INF ver"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(data));
}

TEST(SimulatorProgram, VerboseReportsAGeometryStoreItCannotReadAndRunsOn) {
  TemporaryFolder data;
  { std::ofstream(data.path() / kGeometryStoreFileName) << "not a geometry store\n"; }
  const RunningProgram running =
      askVersionAndQuit({"--verbose", "--data-dir", data.path().string()});
  ASSERT_TRUE(running.versionReply) << running.result.output;
  const std::string report = "geometry store " + (data.path() / kGeometryStoreFileName).string() +
                             " cannot be read (line 1: not a geometry store); using the default "
                             "profiles";
  EXPECT_NE(running.result.output.find(report), std::string::npos) << running.result.output;
  EXPECT_EQ(running.result.exitStatus, 0) << running.result.output;
}

}  // namespace
}  // namespace tiravo::sim::test
