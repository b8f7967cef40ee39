// tiravo-demo as a user runs it: against its built-in simulator, ended early
// with Ctrl-C, against a server that never answers, and with wrong command
// lines. Its output is read through a pipe.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"
#include "udp_peer.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

ProgramResult RunDemo(ProgramRun run) { return RunProgram(TIRAVO_DEMO_PATH, run); }

struct Summary {
  int samples = 0;
  int rateHz = 0;
  int fixations = 0;
};

// The demo's closing "summary:" line, or nothing.
std::optional<Summary> ReadSummary(const std::string& output) {
  static const std::regex line(
      R"(summary: (\d+) samples in [0-9.]+ s \((\d+) Hz\), (\d+) fixations, \d+ lost, \d+ late)");
  std::smatch match;
  if (!std::regex_search(output, match, line)) return std::nullopt;
  return Summary{std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])};
}

// The data file the demo names in its "data file:" line.
fs::path ReadDataFile(const std::string& output) {
  static const std::regex line(R"(data file: (\S+) \(\d+ bytes\))");
  std::smatch match;
  return std::regex_search(output, match, line) ? fs::path(match[1].str()) : fs::path();
}

// Lines of the data file that start with `prefix`.
std::vector<std::string> LinesStartingWith(const fs::path& file, const std::string& prefix) {
  std::ifstream input(file);
  std::vector<std::string> lines;
  for (std::string text; std::getline(input, text);) {
    if (text.starts_with(prefix)) lines.push_back(text);
  }
  return lines;
}

TEST(DemoProgram, StreamsRecordsAndSavesWithTheBuiltInSimulator) {
  TempDir data;
  const ProgramResult result =
      RunDemo(ProgramRun({"--seconds", "3", "--data-dir", data.path().string()}));
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;

  for (const char* information : {"device         LYN (kind 1)", "sample rate    500 Hz",
                                  "server         2.11.3", "serial number  TRV-100234"}) {
    EXPECT_NE(result.output.find(information), std::string::npos) << information << "\n"
                                                                  << result.output;
  }
  // Through a pipe the status comes as plain lines, one a second.
  static const std::regex status(R"(\d+\.\d s  rate \d+ Hz  gaze .*  fixations \d+  lost \d+)");
  EXPECT_TRUE(std::regex_search(result.output, status)) << result.output;
  EXPECT_EQ(result.output.find('\r'), std::string::npos);

  const auto summary = ReadSummary(result.output);
  ASSERT_TRUE(summary) << result.output;
  // Loose bounds: they catch a stream that is missing or counted twice, not
  // a slow machine.
  EXPECT_GE(summary->rateHz, 250) << result.output;
  EXPECT_LE(summary->rateHz, 600) << result.output;
  EXPECT_GT(summary->fixations, 0) << result.output;

  const fs::path file = ReadDataFile(result.output);
  ASSERT_TRUE(fs::is_regular_file(file)) << result.output;
  EXPECT_EQ(fs::canonical(file.parent_path()), fs::canonical(data.path()));
  EXPECT_EQ(file.extension(), ".trd");
  EXPECT_GE(LinesStartingWith(file, "SMP ").size(), 500u);
  const std::vector<std::string> remarks = LinesStartingWith(file, "MSG ");
  ASSERT_EQ(remarks.size(), 2u);
  EXPECT_NE(remarks[0].find("tiravo-demo: stream start"), std::string::npos);
  EXPECT_NE(remarks[1].find("tiravo-demo: stream end"), std::string::npos);
  EXPECT_NE(result.output.find("tiravo-demo: disconnected"), std::string::npos);
}

TEST(DemoProgram, CtrlCEndsTheStreamButStillStopsSavesAndDisconnects) {
  TempDir data;
  // Were Ctrl-C ignored, the 300 s run would outlast the limit.
  ProgramRun run({"--seconds", "300", "--data-dir", data.path().string()});
  run.interruptOnceOutputHas = " Hz  gaze ";
  const ProgramResult result = RunDemo(run);
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("(ended by Ctrl-C)"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("recording stopped"), std::string::npos) << result.output;
  const fs::path file = ReadDataFile(result.output);
  ASSERT_TRUE(fs::is_regular_file(file)) << result.output;
  EXPECT_FALSE(LinesStartingWith(file, "SMP ").empty());
  EXPECT_NE(result.output.find("tiravo-demo: disconnected"), std::string::npos) << result.output;
}

// Named for the lock of tests that depend on the server applications of this
// computer: the diagnosis looks for installed and running ones.
TEST(DemoConnectFailure, SilentServerGivesTheMeaningOfTheCodeAndExitsNonZero) {
  TempDir emptyProgramFolder;
  UdpPeer silentServer("127.0.0.1");
  const std::string server = "127.0.0.1:" + std::to_string(silentServer.port());
  const std::string listen = "127.0.0.1:" + std::to_string(FreeUdpPort());
  ProgramRun run({"--server", server, "--listen", listen, "--timeout", "1"});
  run.environment = {{"TIRAVO_PROGRAM_FILES", emptyProgramFolder.path().string()}};
  const ProgramResult result = RunDemo(run);
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 1) << result.output;
  for (const std::string& expected :
       {std::string("tr_Connect failed with code 201 (RC_NO_SERVER_INSTALLED)"),
        "no tracking server answered at " + server +
            ", and no server application is installed on this computer",
        "try: is the server running, and set to send to " + listen + "?"}) {
    EXPECT_NE(result.output.find(expected), std::string::npos) << expected << "\n" << result.output;
  }
  // It did ask the silent server, over UDP.
  EXPECT_TRUE(silentServer.WaitForCount(1, 1s));
  EXPECT_EQ(result.output.find("summary:"), std::string::npos);
}

TEST(DemoProgram, ListenPortInUseGivesTheMeaningOfTheCodeAndExitsNonZero) {
  TempDir data;
  UdpPeer holder("127.0.0.1");
  const std::string listen = "127.0.0.1:" + std::to_string(holder.port());
  const ProgramResult result =
      RunDemo(ProgramRun({"--listen", listen, "--data-dir", data.path().string()}));
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 1) << result.output;
  EXPECT_NE(result.output.find("tr_Connect failed with code 123 (RC_BIND_SOCKET)\n"
                               "  the library could not listen on " +
                               listen),
            std::string::npos)
      << result.output;
}

TEST(DemoProgram, WrongCommandLinesExitWithTwoAndSayWhy) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"--rate", "0"}, "bad value for --rate: \"0\" (1 to 10000)"},
      {{"--seconds", "-1"}, "bad value for --seconds"},
      {{"--server", "127.0.0.1"}, "bad value for --server"},
      {{"--server", "127.0.0.1:4444", "--device", "NOX"}, "set up the built-in simulator"},
      {{"--listen", "192.0.2.7:5555"}, "the built-in simulator talks over loopback only"},
      {{"--device", "EYEPHONE"}, "bad value for --device"},
      {{"--seconds"}, "--seconds needs a value"},
      {{"--colour", "red"}, "unknown option --colour"},
  };
  for (const Case& wrong : cases) {
    const ProgramResult result = RunDemo(ProgramRun(wrong.arguments));
    EXPECT_EQ(result.exitStatus, 2) << wrong.expected << "\n" << result.output;
    EXPECT_NE(result.output.find(wrong.expected), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("try: tiravo-demo --help"), std::string::npos);
  }
}

}  // namespace
}  // namespace tiravo::test
