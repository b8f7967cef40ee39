// tiravo-demo as a user runs it: against its built-in simulator, ended early
// with Ctrl-C (in the stream, or in the calibration or validation before
// any recording), with tracker kinds that record or detect fixations otherwise,
// against a separate simulator whose recorder an earlier run left busy,
// against a server that never answers, and with wrong command lines. Its
// output is read through a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "demo_output.h"
#include "eventually.h"
#include "temp_dir.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Summary {
  int samples = 0;
  double seconds = 0.0;
  int fixations = 0;
  int lost = 0;
};

// The demo's closing "summary:" line, or nothing.
std::optional<Summary> ReadSummary(const std::string& output) {
  static const std::regex line(
      R"(summary: (\d+) samples in ([0-9.]+) s \(\d+ Hz\), (\d+) fixations, (\d+) lost, \d+ late)");
  std::smatch match;
  if (!std::regex_search(output, match, line)) return std::nullopt;
  return Summary{std::stoi(match[1]), std::stod(match[2]), std::stoi(match[3]),
                 std::stoi(match[4])};
}

// A remark of the data file: `MSG time "text"`; time -1 and the whole line
// as the text when the line has another form.
struct Remark {
  long long time = -1;
  std::string text;
};

std::vector<Remark> ReadRemarks(const fs::path& file) {
  static const std::regex form(R"re(MSG (\d+) "(.*)")re");
  std::vector<Remark> remarks;
  for (const std::string& line : FileLinesStartingWith(file, "MSG ")) {
    std::smatch match;
    if (std::regex_match(line, match, form)) {
      remarks.push_back({std::stoll(match[1]), match[2]});
    } else {
      remarks.push_back({-1, line});
    }
  }
  return remarks;
}

// The time stamps of the data file's samples, `SMP time ...`, in file order.
std::vector<long long> SampleTimes(const fs::path& file) {
  std::vector<long long> times;
  for (const std::string& line : FileLinesStartingWith(file, "SMP ")) {
    const std::vector<std::string> tokens = SplitTokens(line);
    times.push_back(tokens.size() > 1 ? std::stoll(tokens[1]) : -1);
  }
  return times;
}

std::string Listed(const std::vector<Remark>& remarks) {
  std::string listed = "the remarks:";
  for (const Remark& remark : remarks) {
    listed += "\n  " + std::to_string(remark.time) + " " + remark.text;
  }
  return listed;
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
  // The stream's time stamps cover its 500 samples a second, each received
  // or counted lost: a busy machine's simulator skips frames, which leaves
  // gaps. Loose bounds: they catch a stream that is missing or counted
  // twice, not a slow machine.
  EXPECT_GT(summary->samples, 0) << result.output;
  ASSERT_GT(summary->seconds, 0.0) << result.output;
  const double covered = (summary->samples + summary->lost) / summary->seconds;
  EXPECT_GE(covered, 250.0) << result.output;
  EXPECT_LE(covered, 600.0) << result.output;
  EXPECT_GT(summary->fixations, 0) << result.output;

  const fs::path file = ReadDataFile(result.output);
  ASSERT_TRUE(fs::is_regular_file(file)) << result.output;
  EXPECT_EQ(fs::canonical(file.parent_path()), fs::canonical(data.path()));
  EXPECT_EQ(file.extension(), ".trd");
  // The recording's samples in time order, over much of the 3 s streamed
  // (the simulator's time stamps follow the clock also when it skips frames).
  const std::vector<long long> sampleTimes = SampleTimes(file);
  ASSERT_FALSE(sampleTimes.empty()) << result.output;
  EXPECT_TRUE(std::is_sorted(sampleTimes.begin(), sampleTimes.end()));
  EXPECT_EQ(std::adjacent_find(sampleTimes.begin(), sampleTimes.end()), sampleTimes.end());
  EXPECT_GE(sampleTimes.back() - sampleTimes.front(), 1'500'000);
  // The remarks in time order: the stream's start first, its end once; all
  // others the AOI's entries and exits, one after the other, which come
  // from the library's gaze thread while the stream runs (the last may land
  // after the end, before the recording stops).
  const std::string start = "tiravo-demo: stream start";
  const std::string end = "tiravo-demo: stream end";
  const std::string entering = "Entering AOI centre - Message: tiravo-demo: gaze in AOI centre";
  const std::string leaving = "Leaving AOI centre - Message: tiravo-demo: gaze in AOI centre";
  const std::vector<Remark> remarks = ReadRemarks(file);
  const std::string all = Listed(remarks);
  ASSERT_GE(remarks.size(), 2u) << all;
  EXPECT_EQ(remarks.front().text, start) << all;
  const auto count = [&](const std::string& text) {
    return std::count_if(remarks.begin(), remarks.end(),
                         [&](const Remark& remark) { return remark.text == text; });
  };
  EXPECT_EQ(count(start), 1) << all;
  EXPECT_EQ(count(end), 1) << all;
  const std::string* lastAoi = nullptr;
  for (std::size_t index = 1; index < remarks.size(); ++index) {
    const std::string& text = remarks[index].text;
    EXPECT_GE(remarks[index].time, remarks[index - 1].time) << all;
    if (text == end) continue;
    EXPECT_TRUE(text == entering || text == leaving) << text << "\n" << all;
    if (lastAoi != nullptr) {
      EXPECT_NE(text, *lastAoi) << "entries and exits alternate\n" << all;
    }
    lastAoi = text == entering ? &entering : &leaving;
  }
  EXPECT_NE(result.output.find("tiravo-demo: disconnected"), std::string::npos);
}

TEST(DemoProgram, CtrlCEndsTheStreamButStillStopsSavesAndDisconnects) {
  TempDir data;
  // Were Ctrl-C ignored, the hour-long run would outlast the limit.
  ProgramRun run({"--seconds", "3600", "--data-dir", data.path().string()});
  run.interruptOnceOutputHas = " Hz  gaze ";
  const ProgramResult result = RunDemo(run);
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("(ended by Ctrl-C)"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("recording stopped"), std::string::npos) << result.output;
  const fs::path file = ReadDataFile(result.output);
  ASSERT_TRUE(fs::is_regular_file(file)) << result.output;
  EXPECT_FALSE(FileLinesStartingWith(file, "SMP ").empty());
  EXPECT_NE(result.output.find("tiravo-demo: disconnected"), std::string::npos) << result.output;
}

// A simulator of its own for one demo run (--server), replying to a free
// port, its data files in `data`.
struct SeparateSimulator {
  explicit SeparateSimulator(const fs::path& data, bool scriptedCalibration = false)
      : listenPort(FreeUdpPort()), simulator([&] {
          sim::SimulatorConfig config;
          config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(listenPort)};
          config.dataDirectory = data;
          config.scriptedCalibration = scriptedCalibration;
          return config;
        }()) {
    simulator.start();
  }
  std::vector<std::string> DemoArguments() const {
    return {"--server", "127.0.0.1:" + std::to_string(simulator.listenPort()), "--listen",
            "127.0.0.1:" + std::to_string(listenPort)};
  }
  // Where the first datagram with this command word is in what it received.
  std::optional<size_t> FirstReceived(std::string_view word) const {
    const std::vector<sim::ReceivedDatagram> received = simulator.received();
    for (size_t index = 0; index < received.size(); ++index) {
      if (received[index].word() == word) return index;
    }
    return std::nullopt;
  }

  int listenPort;
  sim::Simulator simulator;
};

// Ctrl-C while the calibration or the validation waits for points that
// never come (a scripted person who accepts none, a server that never
// answers a validation point): the demo aborts it at once, also while the
// library blocks in tr_Calibrate or tr_Validate (targets shown; should the
// abort not end a blocked step, the demo disconnects two seconds later),
// records nothing, and ends with 130 after disconnecting.
TEST(DemoProgram, CtrlCDuringTheCalibrationOrValidationAbortsItAndExitsWith130) {
  struct Case {
    std::string step;
    std::vector<std::string> options;
    std::string interruptAt;
  };
  const std::vector<Case> cases = {
      {"calibration", {}, "calibrating on"},
      {"calibration", {"--show"}, "calibrating on"},
      {"validation", {}, "validating:"},
      {"validation", {"--show"}, "validating:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step + (c.options.empty() ? "" : " " + c.options[0]));
    TempDir data;
    SeparateSimulator separate(data.path(), c.step == "calibration");
    // The validation's first point is never answered.
    if (c.step == "validation") separate.simulator.setFault("ET_VLX", {.dropFirst = 1000});
    std::vector<std::string> arguments = separate.DemoArguments();
    arguments.insert(arguments.end(), {"--seconds", "300"});
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ProgramRun run(arguments);
    run.interruptOnceOutputHas = c.interruptAt;
    // Interrupted once the step has begun at the server, so that there is a
    // step to abort (an interrupt before it skips the step altogether).
    const std::string stepWord = c.step == "calibration" ? "ET_CAL" : "ET_VLX";
    run.interruptWhen = [&] { return separate.FirstReceived(stepWord).has_value(); };
    const ProgramResult result = RunDemo(run);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 130) << result.output;
    EXPECT_NE(result.output.find("tiravo-demo: interrupted (Ctrl-C) in the " + c.step +
                                 " step: the " + c.step + " was aborted; the steps after it are "
                                 "skipped, nothing was recorded; disconnecting"),
              std::string::npos)
        << result.output;
    std::vector<std::string> notReached = {"accuracy per eye", "== area of interest",
                                           "recording started", "data file:"};
    if (c.step == "calibration") notReached.push_back("calibration finished");
    for (const std::string& text : notReached) {
      EXPECT_EQ(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    }
    EXPECT_NE(result.output.find("tiravo-demo: disconnected"), std::string::npos) << result.output;
    // The abort went to the server once the step had begun there; no
    // recording was started, none saved.
    const auto began = separate.FirstReceived(stepWord);
    ASSERT_TRUE(began) << result.output;
    bool abortedAfter = false;
    const std::vector<sim::ReceivedDatagram> received = separate.simulator.received();
    for (size_t index = *began; index < received.size(); ++index) {
      abortedAfter = abortedAfter || received[index].word() == "ET_BRK";
    }
    EXPECT_TRUE(abortedAfter) << result.output;
    EXPECT_FALSE(separate.FirstReceived("ET_REC")) << result.output;
    EXPECT_EQ(separate.simulator.dataRecorderState(), sim::RecorderState::Ready);
    EXPECT_TRUE(fs::is_empty(data.path()));
  }
}

// Every AOI remark of the recording lies between the stream's start and end
// remarks, also when gaze crosses the AOI's edge at every sample from the
// moment the recording starts.
TEST(DemoProgram, AoiRemarksLieBetweenTheStreamStartAndEndRemarks) {
  TempDir data;
  SeparateSimulator separate(data.path());
  // 2 ms a point at 500 Hz: in and out of the AOI (the middle third of the
  // 1920 x 1080 screen) at every sample, for longer than the run lasts.
  std::vector<sim::ScriptedFixation> path;
  for (int index = 0; index < 30000; ++index) {
    path.push_back({std::chrono::milliseconds(2), index % 2 == 0 ? 960.0 : 100.0,
                    index % 2 == 0 ? 540.0 : 100.0});
  }
  separate.simulator.setGazePath(std::move(path));
  // The server records from "ET_REC" on but answers late: a remark the
  // library sends meanwhile is recorded before the stream's start remark,
  // which waits for that answer.
  separate.simulator.setFault("ET_REC", {.delay = 300ms});
  std::vector<std::string> arguments = separate.DemoArguments();
  arguments.insert(arguments.end(), {"--seconds", "1", "--no-calibration"});
  const ProgramResult result = RunDemo(ProgramRun(arguments));
  ASSERT_FALSE(result.timedOut) << result.output;
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  std::vector<fs::path> saved(fs::directory_iterator(data.path()), fs::directory_iterator());
  ASSERT_EQ(saved.size(), 1u) << result.output;
  const std::vector<std::string> remarks = FileLinesStartingWith(saved[0], "MSG ");
  ASSERT_GE(remarks.size(), 4u) << result.output;
  EXPECT_NE(remarks.front().find("tiravo-demo: stream start"), std::string::npos)
      << remarks.front();
  EXPECT_NE(remarks.back().find("tiravo-demo: stream end"), std::string::npos) << remarks.back();
  for (size_t index = 1; index + 1 < remarks.size(); ++index) {
    EXPECT_NE(remarks[index].find("AOI centre"), std::string::npos) << remarks[index];
  }
}

TEST(DemoProgram, TrackerKindsWithoutRecordingOrFixationDetectionAtConnect) {
  struct Case {
    std::string device;
    std::vector<std::string> expected;
    bool recorded;
  };
  const std::vector<Case> cases = {
      // The library does not record with an unknown device: the step is skipped.
      {"UNKNOWN",
       {"recording skipped: the connected tracker's kind does not support the call (or no "
        "tracker is known) (tr_StartRecording gave 111, RC_WRONG_DEVICE); streaming goes on",
        "fixation detection switched on"},
       false},
      // The connect starts no fixation detection for NOX and custom trackers.
      {"NOX", {"fixation detection switched on", "recording started"}, true},
      {"CUSTOM", {"fixation detection switched on", "recording started"}, true},
  };
  for (const Case& c : cases) {
    TempDir data;
    const ProgramResult result = RunDemo(
        ProgramRun({"--device", c.device, "--seconds", "2", "--data-dir", data.path().string()}));
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << c.device << "\n" << result.output;
    for (const std::string& expected : c.expected) {
      EXPECT_NE(result.output.find(expected), std::string::npos) << expected << "\n"
                                                                 << result.output;
    }
    const auto summary = ReadSummary(result.output);
    ASSERT_TRUE(summary) << result.output;
    EXPECT_GT(summary->fixations, 0) << c.device << "\n" << result.output;
    EXPECT_EQ(fs::is_regular_file(ReadDataFile(result.output)), c.recorded) << result.output;
  }
}

// A separate simulator whose recorder an earlier client left recording (a
// run killed while recording) or holding an unsaved recording: the demo
// stops and clears it, records and saves. The server is named by host name.
TEST(DemoProgram, RecordingLeftByAnEarlierRunIsStoppedAndCleared) {
  struct Case {
    sim::DeviceKind device;
    std::vector<std::string> earlierCommands;
    sim::RecorderState leftState;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {sim::DeviceKind::Lyn,
       {"ET_REC", "ET_REM \"earlier run\""},
       sim::RecorderState::Recording,
       "is still recording"},
      {sim::DeviceKind::Lyn,
       {"ET_REC", "ET_REM \"earlier run\"", "ET_STP"},
       sim::RecorderState::Finish,
       "holds an unsaved recording"},
      {sim::DeviceKind::Orm,
       {"ET_REC", "ET_VRE", "ET_REM \"earlier run\"", "ET_STP", "ET_VST"},
       sim::RecorderState::Finish,
       "holds an unsaved recording"},
  };
  for (const Case& c : cases) {
    TempDir data;
    const int listenPort = FreeUdpPort();
    sim::SimulatorConfig config;
    config.device = c.device;
    config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(listenPort)};
    config.dataDirectory = data.path();
    sim::Simulator simulator(config);
    simulator.start();
    UdpPeer earlierClient("127.0.0.1");
    for (const std::string& command : c.earlierCommands) {
      ASSERT_TRUE(earlierClient.SendTo("127.0.0.1", simulator.listenPort(), command + "\n"));
    }
    Eventually([&] {
      return simulator.dataRecorderState() == c.leftState &&
             (c.device != sim::DeviceKind::Orm || simulator.videoRecorderState() == c.leftState);
    });
    ASSERT_EQ(simulator.dataRecorderState(), c.leftState);

    const ProgramResult result = RunDemo(
        ProgramRun({"--server", "localhost:" + std::to_string(simulator.listenPort()), "--listen",
                    "127.0.0.1:" + std::to_string(listenPort), "--seconds", "1"}));
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    for (const std::string& expected :
         {std::string("tiravo-demo: localhost is 127.0.0.1"),
          "tiravo-demo: the server's recorder " + c.expected +
              ", left by an earlier run or another program: stopping and clearing it",
          std::string("recording started"), std::string("recording stopped")}) {
      EXPECT_NE(result.output.find(expected), std::string::npos) << expected << "\n"
                                                                 << result.output;
    }
    // The one file holds this run's recording only: this run's remarks,
    // the stream's first, none of the earlier one.
    std::vector<fs::path> saved(fs::directory_iterator(data.path()), fs::directory_iterator());
    ASSERT_EQ(saved.size(), 1u) << result.output;
    const std::vector<std::string> remarks = FileLinesStartingWith(saved[0], "MSG ");
    ASSERT_GE(remarks.size(), 2u) << result.output;
    const auto remarked = [&](const char* text) {
      return std::any_of(remarks.begin(), remarks.end(), [&](const std::string& remark) {
        return remark.find(text) != std::string::npos;
      });
    };
    EXPECT_NE(remarks.front().find("tiravo-demo: stream start"), std::string::npos) << remarks[0];
    EXPECT_FALSE(remarked("earlier run")) << remarks[0];
  }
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
        std::string("\n  no tracking server answered at the server address (this computer's), "
                    "and no server application is installed here"),
        "try: is a tracking server running at " + server + ", and set to send to " + listen +
            "?"}) {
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
                               "  the library could not receive on the listen address"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("try: choose another port or address than " + listen),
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
      {{"--log-level", "3"}, "--log-level sets what the log file holds: give the file with --log"},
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
