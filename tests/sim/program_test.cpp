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

// The 20 second limit outlasts the 10 seconds that askVersionAndQuit waits for a first reply, so a
// slow start uses up that wait before the run itself is timed out.
ProgramResult runSimulator(std::vector<std::string> arguments) {
  ProgramRun run(std::move(arguments));
  run.limit = std::chrono::seconds(20);
  return RunProgram(TIRAVO_SIM_PATH, run);
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa". An empty part would match at every position and once at the end.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Each row is a run of its own. Exit status 2 stands for a command line that is refused, 1 for an
// accepted one whose start then fails, and 0 for a run that only prints the version or the help.
TEST(SimulatorProgram, CommandLinesThatDoNotStartIt) {
  TemporaryFolder folder;
  { std::ofstream(folder.path() / "plain-file") << "not a folder"; }
  // A path below a plain file cannot be created whatever rights the test runs with, so the last
  // row fails the same way for every user.
  const std::string underAFile = (folder.path() / "plain-file" / "data").string();
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    // Only a fragment of the expected output, so a row may stop before the end of a long message.
    std::string output;
  };
  // "--version" is read in two ways. Alone or followed by another option it prints the program's
  // version and exits with 0; followed by a value it sets the server version, so "2.x" is refused.
  // Range rows sit next to the limits where they can: 0 and 10001 for a rate of 1 to 10000.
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
      // Every numeric option names its range.
      {{"--rate", "0"},
       2,
       "bad value for --rate: 0 (samples a second, a whole number from 1 to 10000)"},
      {{"--rate", "10001"}, 2, "bad value for --rate: 10001 (samples a second, a whole number"},
      {{"--rate", "2.5"}, 2, "bad value for --rate: 2.5 (samples a second, a whole number"},
      {{"--scene-rate", "101"},
       2,
       "--scene-rate: 101 (frames a second, a whole number from 1 to 100)"},
      {{"--eye-image-rate", "0"},
       2,
       "--eye-image-rate: 0 (pictures a second, a whole number from 1 to 200)"},
      {{"--seed", "-1"}, 2, "--seed: -1 (a whole number from 0 to 18446744073709551615)"},
      {{"--clock-offset", "4e10"},
       2,
       "(milliseconds, a decimal number from -32000000000 to 32000000000)"},
      {{"--clock-drift", "x"}, 2, "(millionths, a decimal number from -100000 to 100000)"},
      {{"--gaze-noise", "10001"}, 2, "(pixels, a decimal number from 0 to 10000)"},
      {{"--blinks-per-minute", "601"},
       2,
       "--blinks-per-minute: 601 (a decimal number from 0 to 600)"},
      {{"--eye-losses-per-minute", "-1"},
       2,
       "--eye-losses-per-minute: -1 (a decimal number from 0 to 600)"},
      {{"--silent-after", "0"},
       2,
       "--silent-after: 0 (seconds, a decimal number from 0.1 to 86400)"},
      {{"--server-version", "1000.0.0"}, 2, "(X.Y.Z, each a whole number from 0 to 999)"},
      {{"--listen", "127.0.0.1:70000"}, 2, "bad value for --listen: 127.0.0.1:70000 (A.B.C.D:PORT"},
      {{"--send", "127.0.0.1:0"},
       2,
       "bad value for --send: 127.0.0.1:0 (A.B.C.D:PORT, a loopback address 127.x.x.x (another one "
       "with --allow-network), and a port from 1 to 65535"},
      {{"--gaze-error", "some"}, 2, "bad value for --gaze-error: some (typical or none)"},
      // Loopback unless the network is allowed; on the network, a fixed address to send to.
      {{"--listen", "192.0.2.1:4444"},
       2,
       "bad value for --listen: 192.0.2.1:4444 (not a loopback address; --allow-network"},
      {{"--send", "192.0.2.1:5555"},
       2,
       "bad value for --send: 192.0.2.1:5555 (not a loopback address; --allow-network"},
      {{"--allow-network", "--listen", "192.0.2.1:4444", "--send", "sender"},
       2,
       "--send sender does not go with --allow-network"},
      // Allowed, the address is taken as it is: here one this computer does not have.
      {{"--allow-network", "--listen", "192.0.2.1:4444", "--send", "192.0.2.1:5555"},
       1,
       "cannot bind 192.0.2.1:4444"},
      {{"--mouse-gaze", "--gaze-path", "path.txt"},
       2,
       "--mouse-gaze and --gaze-path cannot be used together"},
      {{"--version"}, 0, "tiravo-sim " TIRAVO_SIM_PROGRAM_VERSION "\n"},
      {{"--version", "--device", "NOX"}, 0, "tiravo-sim " TIRAVO_SIM_PROGRAM_VERSION "\n"},
      {{"--help"}, 0, "--server-version X.Y.Z"},
      {{"--listen", "127.0.0.1:0", "--data-dir", underAFile},
       1,
       "cannot create the data folder " + underAFile},
  };
  for (const Case& c : cases) {
    // The trace shows at most the first two arguments, which is enough to find the row. front()
    // needs each row to have at least one argument.
    SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    const ProgramResult result = runSimulator(c.arguments);
    // A timeout means the program kept running where it had to end. The fatal check leaves the
    // whole table, so the rows after it do not each wait 20 seconds as well.
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.output;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << result.output;
  }
}

// Runs the program on a free port and asks it for its version; ends it with "ET_QUT".
struct RunningProgram {
  // Empty if the program ended or 10 seconds passed before an answer came.
  std::optional<std::string> versionReply;
  ProgramResult result;
};

// The caller's options come first and the two endpoints are appended, so callers must not pass
// "--listen" or "--send" themselves. The program runs on a second thread because runSimulator
// blocks until it has ended, while this thread talks to it.
RunningProgram askVersionAndQuit(std::vector<std::string> arguments) {
  // The port is picked before the start because both the command line and the client need to know
  // it.
  const Endpoint listen{"127.0.0.1", static_cast<std::uint16_t>(tiravo::test::FreeUdpPort())};
  // The client's socket is bound on construction, so its endpoint is already final when it goes
  // into the "--send" argument.
  RawUdpClient client;
  arguments.insert(arguments.end(),
                   {"--listen", listen.text(), "--send", client.endpoint().text()});
  // The explicit policy matters: a deferred run would not begin before get(), and wait_for would
  // report "deferred" instead of "timeout", ending the loop below before the first question.
  auto program = std::async(std::launch::async, runSimulator, std::move(arguments));
  RunningProgram running;
  // The program answers once it is up; until then the question goes unanswered.
  const auto deadline = Clock::now() + 10s;
  // Three things end the loop: an answer, the deadline, or the program ending by itself, for
  // example over a bad option. With 200 ms a question, a silent program is asked about 50 times.
  while (!running.versionReply && Clock::now() < deadline &&
         program.wait_for(0ms) == std::future_status::timeout) {
    running.versionReply = client.ask(listen, "ET_INF ver", "ET_INF", 200ms);
  }
  // Sent even when no answer came, so that a program that is up but did not reply in time can
  // still end by itself.
  client.send(listen, "ET_QUT");
  // Blocks until the program has ended; only then are its exit status and whole output known.
  running.result = program.get();
  return running;
}

// Takes a fraction and both ends of the per cent range, 0 and 100. The version reply must still
// arrive with these faults set on the sample stream.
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
    // An absent reply compares unequal to the text, so a silent program fails this check without
    // the optional being dereferenced.
    EXPECT_EQ(running.versionReply, "ET_INF 3.2.1") << running.result.output;
    EXPECT_FALSE(running.result.timedOut);
    EXPECT_EQ(running.result.exitStatus, 0) << running.result.output;
  }
}

TEST(SimulatorProgram, TakesAClockOffsetDriftAndGazeNoise) {
  // Two of the values begin with a dash and must still be read as values, not as the next option.
  const RunningProgram running = askVersionAndQuit(
      {"--clock-offset", "-2500.5", "--clock-drift", "-20", "--gaze-noise", "0.5"});
  // No server version is given here, so this is the one the program reports by default.
  EXPECT_EQ(running.versionReply, "ET_INF 2.11.3") << running.result.output;
  EXPECT_EQ(running.result.exitStatus, 0) << running.result.output;
}

TEST(SimulatorProgram, VerboseSaysListeningOnceAndTheDataFolderIsCreated) {
  TemporaryFolder folder;
  // Neither "new" nor "data" exists yet, so the program has to create the parent folder too.
  const auto data = folder.path() / "new" / "data";
  const RunningProgram running = askVersionAndQuit({"--verbose", "--data-dir", data.string()});
  // Fatal, because without a reply the log checks below would only repeat that the program never
  // answered.
  ASSERT_TRUE(running.versionReply) << running.result.output;
  EXPECT_EQ(occurrences(running.result.output, "listening on"), 1u) << running.result.output;
  EXPECT_NE(running.result.output.find("received ET_INF ver"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(data));
}

// A damaged store is reported but does not stop the start: the program still answers, and it ends
// with status 0.
TEST(SimulatorProgram, VerboseReportsAGeometryStoreItCannotReadAndRunsOn) {
  TemporaryFolder data;
  { std::ofstream(data.path() / kGeometryStoreFileName) << "not a geometry store\n"; }
  const RunningProgram running =
      askVersionAndQuit({"--verbose", "--data-dir", data.path().string()});
  ASSERT_TRUE(running.versionReply) << running.result.output;
  // The message must name the full path and the line, so that a user can find the file and the
  // place in it.
  const std::string report = "geometry store " + (data.path() / kGeometryStoreFileName).string() +
                             " cannot be read (line 1: not a geometry store); using the default "
                             "profiles";
  EXPECT_NE(running.result.output.find(report), std::string::npos) << running.result.output;
  EXPECT_EQ(running.result.exitStatus, 0) << running.result.output;
}

}  // namespace
}  // namespace tiravo::sim::test
