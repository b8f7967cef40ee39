// The tiravo-sim program as a rehearsal tracker: where it sends by default
// (the quickstart's listening port), the gaze from a path file or the mouse
// pointer, blinks and lost eyes at a rate, and a server that falls silent.
#include <fstream>

#include "eventually.h"
#include "running_program.h"

#ifdef TIRAVO_SIM_TEST_X11
// gtest before Xlib, whose macros (None, Bool) would break it.
#include <X11/Xlib.h>
#endif

namespace tiravo::sim::test {
namespace {

using tiravo::test::ProgramResult;
using tiravo::test::ProgramRun;
using tiravo::test::RunProgram;

// The samples that arrive within `duration`.
std::vector<SampleGaze> collectSamples(const RawUdpClient& client,
                                       std::chrono::milliseconds duration) {
  std::vector<SampleGaze> samples;
  for (const Datagram& datagram : client.collect(duration)) {
    if (const auto sample = readSampleGaze(datagram.text)) samples.push_back(*sample);
  }
  return samples;
}

#ifdef TIRAVO_QUICKSTART_PATH
// The README's first program: the simulator and the quickstart with their
// defaults meet (the simulator sends to 127.0.0.1:5555, where the quickstart
// listens); only the server port is a free one here.
TEST(SimulatorProgramDefaults, TheQuickstartConnectsAndReadsSamples) {
  if (tiravo::test::WaitUntilUdpPortBound(5555, 0ms))
    GTEST_SKIP() << "port 5555 is taken on this computer";
  RunningSimulatorProgram simulator({});
  ASSERT_TRUE(simulator.up());
  ProgramRun run({std::to_string(simulator.listen().port)});
  run.limit = std::chrono::seconds(30);
  const ProgramResult quickstart = RunProgram(TIRAVO_QUICKSTART_PATH, run);
  const ProgramResult program = simulator.quit();
  EXPECT_EQ(quickstart.exitStatus, 0) << quickstart.output;
  EXPECT_NE(quickstart.output.find("sample 100: time "), std::string::npos) << quickstart.output;
  EXPECT_NE(quickstart.output.find("disconnected"), std::string::npos) << quickstart.output;
  // The start line says where it listens and where it sends.
  EXPECT_NE(program.output.find("tiravo-sim: listening on " + simulator.listen().text() +
                                ", sending to 127.0.0.1:5555, 500 Hz"),
            std::string::npos)
      << program.output;
}
#endif

TEST(SimulatorProgramGaze, FollowsAGazePathFileFromTheStartOfTheStream) {
  TemporaryFolder folder;
  const std::string file = (folder.path() / "path.txt").string();
  std::ofstream(file) << "# time x y\n0 100 200\n\n0.3 1500.5 800\n0.6 - -\n0.8 400 300\n";
  RawUdpClient client;
  RunningSimulatorProgram simulator({"--gaze-path", file, "--send", client.endpoint().text()});
  ASSERT_TRUE(simulator.up());
  startGazeStream(client, simulator.listen());
  const auto samples = collectSamples(client, 1500ms);
  const ProgramResult program = simulator.quit();
  EXPECT_NE(program.output.find("gaze along the path in " + file), std::string::npos)
      << program.output;
  ASSERT_FALSE(samples.empty());

  // Runs of one gaze in the order of the file, each as long as the file says
  // (by the samples' time stamps, one frame of 2 ms either way).
  struct Run {
    double x, y;
    std::int64_t startUs;
  };
  std::vector<Run> runs;
  for (const SampleGaze& sample : samples) {
    EXPECT_EQ(sample.leftX, sample.rightX);
    EXPECT_EQ(sample.leftY, sample.rightY);
    if (runs.empty() || runs.back().x != sample.leftX || runs.back().y != sample.leftY) {
      runs.push_back({sample.leftX, sample.leftY, sample.timeUs});
    }
  }
  ASSERT_EQ(runs.size(), 4u);
  const double expected[4][2] = {{100, 200}, {1500.5, 800}, {0, 0}, {400, 300}};
  for (std::size_t index = 0; index < runs.size(); ++index) {
    EXPECT_EQ(runs[index].x, expected[index][0]) << index;
    EXPECT_EQ(runs[index].y, expected[index][1]) << index;
  }
  EXPECT_NEAR(static_cast<double>(runs[1].startUs - runs[0].startUs), 300'000, 2'500);
  EXPECT_NEAR(static_cast<double>(runs[2].startUs - runs[1].startUs), 300'000, 2'500);
  EXPECT_NEAR(static_cast<double>(runs[3].startUs - runs[2].startUs), 200'000, 2'500);
  // The last point holds.
  EXPECT_GT(samples.back().timeUs - runs[3].startUs, 300'000);
}

TEST(SimulatorProgramGaze, BlinksAndLosesEyesAtTheRatesGiven) {
  const auto countSamples = [](std::vector<std::string> rates) {
    RawUdpClient client;
    rates.insert(rates.end(), {"--send", client.endpoint().text()});
    RunningSimulatorProgram simulator(rates);
    EXPECT_TRUE(simulator.up());
    startGazeStream(client, simulator.listen());
    int closed = 0, oneEye = 0, all = 0;
    for (const SampleGaze& sample : collectSamples(client, 2000ms)) {
      ++all;
      closed += !sample.leftFound() && !sample.rightFound() ? 1 : 0;
      oneEye += sample.leftFound() != sample.rightFound() ? 1 : 0;
    }
    EXPECT_EQ(simulator.quit().exitStatus, 0);
    EXPECT_GT(all, 100);
    return std::pair{closed, oneEye};
  };
  // Ten a second of each: both kinds within two seconds.
  const auto [closed, oneEye] =
      countSamples({"--blinks-per-minute", "600", "--eye-losses-per-minute", "600"});
  EXPECT_GT(closed, 0);
  EXPECT_GT(oneEye, 0);
  // None: a person who never blinks, both eyes always found.
  EXPECT_EQ(countSamples({"--blinks-per-minute", "0"}), std::pair(0, 0));
}

// Answers until the time given, then nothing; still ends on "ET_QUT".
TEST(SimulatorProgramGaze, FallsSilentAfterTheTimeGiven) {
  RawUdpClient client;
  RunningSimulatorProgram simulator({"--silent-after", "3", "--send", client.endpoint().text()});
  ASSERT_TRUE(simulator.up());
  EXPECT_TRUE(client.ask(simulator.listen(), "ET_PNG", "ET_PNG"));
  EXPECT_TRUE(tiravo::test::Eventually(
      [&] { return !client.ask(simulator.listen(), "ET_PNG", "ET_PNG", 500ms); }, 20s, 1ms));
  startGazeStream(client, simulator.listen());
  EXPECT_TRUE(client.waitForQuiet(""));
  const ProgramResult program = simulator.quit();
  EXPECT_EQ(program.exitStatus, 0) << program.output;
  EXPECT_NE(program.output.find("tiravo-sim: silent from now on (--silent-after 3)"),
            std::string::npos)
      << program.output;
}

TEST(SimulatorProgramGaze, BadLinesOfAPathFileAreReportedWithTheirNumber) {
  TemporaryFolder folder;
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"0 1 2\n0.5 3\n", "line 2: expected \"time x y\""},
      {"0 1 2\n\n# note\n1.5 x 2\n", "line 4: expected \"time x y\""},
      {"-1 1 2\n", "line 1: expected \"time x y\": seconds from 0 to 1000000"},
      {"0 1 2\n2 1 2\n1 1 2\n", "line 3: the time 1 s is not later than the line before's"},
      {"0 1 2\n1 1 200000\n", "line 2: expected"},
      {"# only a note\n", "holds no point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string file = (folder.path() / "bad.txt").string();
    std::ofstream(file, std::ios::trunc) << c.text;
    const ProgramResult result =
        RunProgram(TIRAVO_SIM_PATH, ProgramRun({"--gaze-path", file, "--listen", "127.0.0.1:0"}));
    EXPECT_EQ(result.exitStatus, 2) << result.output;
    EXPECT_NE(result.output.find("tiravo-sim: gaze path " + file + ", " + c.message),
              std::string::npos)
        << result.output;
  }
  const std::string missing = (folder.path() / "missing.txt").string();
  const ProgramResult result = RunProgram(TIRAVO_SIM_PATH, ProgramRun({"--gaze-path", missing}));
  EXPECT_EQ(result.exitStatus, 2) << result.output;
  EXPECT_NE(result.output.find("gaze path " + missing + ", cannot be read: No such file"),
            std::string::npos)
      << result.output;
}

#ifdef TIRAVO_SIM_TEST_X11
void xdotool(std::vector<std::string> arguments) {
  ProgramRun run(std::move(arguments));
  run.limit = std::chrono::seconds(10);
  const ProgramResult result = RunProgram("/usr/bin/xdotool", run);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
}

// The pointer is moved (XWarpPointer) and the buttons pressed through the X
// server (xdotool, with XTest), as a person's mouse would; the samples follow.
TEST(SimulatorProgramGaze, X11MouseGazeFollowsThePointerAndItsButtons) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) GTEST_SKIP() << "no X display (scripts/with-xvfb gives one)";
  const auto move = [&](int x, int y) {
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
  };
  const auto button = [&](unsigned number, bool down) {
    xdotool({down ? "mousedown" : "mouseup", std::to_string(number)});
  };
  move(300, 400);
  RawUdpClient client;
  RunningSimulatorProgram simulator({"--mouse-gaze", "--send", client.endpoint().text()});
  ASSERT_TRUE(simulator.up());
  startGazeStream(client, simulator.listen());
  const auto sampleWhere = [&](const std::function<bool(const SampleGaze&)>& matches) {
    return client
        .receiveMatching(
            [&](const Datagram& datagram) {
              const auto sample = readSampleGaze(datagram.text);
              return sample && matches(*sample);
            },
            5000ms)
        .has_value();
  };
  const auto at = [](double x, double y) {
    return [x, y](const SampleGaze& s) {
      return s.leftX == x && s.rightX == x && s.leftY == y && s.rightY == y;
    };
  };
  EXPECT_TRUE(sampleWhere(at(300, 400)));
  move(1500, 900);
  EXPECT_TRUE(sampleWhere(at(1500, 900)));
  button(1, true);  // both eyes closed
  EXPECT_TRUE(sampleWhere([](const SampleGaze& s) { return !s.leftFound() && !s.rightFound(); }));
  button(1, false);
  EXPECT_TRUE(sampleWhere(at(1500, 900)));
  button(3, true);  // the right eye lost
  EXPECT_TRUE(sampleWhere(
      [](const SampleGaze& s) { return s.leftX == 1500 && s.leftY == 900 && !s.rightFound(); }));
  button(3, false);
  button(2, true);  // the left eye lost
  EXPECT_TRUE(sampleWhere(
      [](const SampleGaze& s) { return !s.leftFound() && s.rightX == 1500 && s.rightY == 900; }));
  button(2, false);
  const ProgramResult program = simulator.quit();
  XCloseDisplay(display);
  EXPECT_EQ(program.exitStatus, 0) << program.output;
  EXPECT_NE(program.output.find("gaze from the mouse pointer on display"), std::string::npos)
      << program.output;
}
#endif

TEST(SimulatorProgramGaze, MouseGazeWithoutADisplayIsRefused) {
  ProgramRun run({"--mouse-gaze", "--listen", "127.0.0.1:0"});
  run.environment = {{"DISPLAY", ":9876"}};
  const ProgramResult result = RunProgram(TIRAVO_SIM_PATH, run);
  EXPECT_EQ(result.exitStatus, 1) << result.output;
  EXPECT_NE(result.output.find("--mouse-gaze needs an X display, and none answers at \":9876\""),
            std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace tiravo::sim::test
