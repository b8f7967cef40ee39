// The demo's --lsl NAME: its gaze reaches liblsl's own inlet in another
// process while it streams, and without liblsl it says why and streams on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>

#include "lsl_fixture.h"
#include "program_run.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// Runs the demo as a child process with an LSL stream name and judges it by its exit status and
// printed output, once with a liblsl to load and once with a library path where nothing exists.
// Both tests take their arguments and environment from one helper and vary only the stream name
// and the library path. In the first test a separate inlet process is started before the demo, and
// its output is parsed after both have ended, so that what was sent can be held against what
// arrived.
ProgramRun DemoRun(const TempDir& folder, const std::string& streamName,
                   const std::string& library) {
  ProgramRun run({"--seconds", "3", "--no-calibration", "--data-dir", folder.File("data"), "--lsl",
                  streamName});
  // LSLAPICFG is handed over here as well, because the second test does not call
  // UseLoopbackLslConfig.
  run.environment = {{"DISPLAY", ""},
                     {"TIRAVO_DISPLAY", "headless"},
                     {"LSLAPICFG", TIRAVO_LSL_CONFIG},
                     {"TIRAVO_LSL_LIBRARY", library}};
  return run;
}

TEST(LslDemo, GazeAndMarkersReachAnInletInAnotherProcessWhileTheDemoStreams) {
#if !defined(TIRAVO_LSL_INLET_PATH) || !defined(TIRAVO_LIBLSL_FILE)
  GTEST_SKIP() << "liblsl is not there (TIRAVO_LIBLSL_PREFIX unset; scripts/build-liblsl "
                  "builds it from ../shared/third_party/liblsl-1.16.2.tar.gz)";
#else
  UseLoopbackLslConfig();
  TempDir folder;
  // The process id keeps this stream apart from that of another test binary running at the same
  // time, which the inlet could otherwise resolve.
  const std::string name = "TiravoDemo" + std::to_string(getpid());
  // Waits up to a minute for the demo's stream to appear.
  ChildProcess inlet(TIRAVO_LSL_INLET_PATH, {"tiravo-" + name, folder.File("inlet.txt"), "180"},
                     folder.File("inlet.txt"));
  // The inlet must be looking before the demo starts, since the demo streams for only three
  // seconds.
  ASSERT_TRUE(inlet.Started());
  const ProgramResult result =
      RunProgram(TIRAVO_DEMO_PATH, DemoRun(folder, name, TIRAVO_LIBLSL_FILE));
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("LSL outlet started: gaze stream " + name +
                               " (type Gaze, source id tiravo-" + name + "), marker stream " +
                               name + "-markers"),
            std::string::npos)
      << result.output;
  // The zeros are part of the pattern, so a single lost sample or marker makes the search fail.
  static const std::regex counts(
      R"(LSL outlet stopped: (\d+) samples, (\d+) markers sent, lost 0 samples, 0 markers)");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(result.output, match, counts)) << result.output;
  const long long samplesSent = std::stoll(match[1].str());
  EXPECT_GT(samplesSent, 0) << result.output;

  ASSERT_EQ(inlet.WaitForExit(60s), 0) << inlet.Output() << inlet.Log();
  const InletOutput out = ParseInletOutput(inlet.Output());
  EXPECT_TRUE(out.gazeEnded);
  EXPECT_TRUE(out.markersEnded);
  EXPECT_NE(out.gazeInfo.find("<name>" + name + "</name>"), std::string::npos) << out.gazeInfo;
  // The inlet connects a moment after the stream appears; from then on it
  // gets the demo's samples, in order, and the remark that ends its stream.
  ASSERT_FALSE(out.samples.empty()) << inlet.Output();
  // Samples sent before the inlet connected never reach it, so fewer may arrive than were sent,
  // but not more.
  EXPECT_LE(static_cast<long long>(out.samples.size()), samplesSent);
  // Channel 0 carries the sample's timestamp; strictly greater rules out repeats as well as
  // reordering.
  for (std::size_t i = 1; i < out.samples.size(); ++i) {
    ASSERT_GT(out.samples[i].channels.at(0), out.samples[i - 1].channels.at(0)) << i;
  }
  bool endRemark = false;
  for (const InletMarker& marker : out.markers) {
    endRemark = endRemark || marker.text == "Remark tiravo-demo: stream end";
  }
  EXPECT_TRUE(endRemark) << inlet.Output();
#endif
}

TEST(LslDemo, WithoutLiblslTheDemoSaysWhyAndStreamsWithoutLsl) {
  TempDir folder;
  const ProgramResult result =
      RunProgram(TIRAVO_DEMO_PATH, DemoRun(folder, "TiravoDemo", folder.File("no-such-liblsl.so")));
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("tr_StartLslOutlet gave 232 (RC_LSL_NOT_AVAILABLE)"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("TIRAVO_LSL_LIBRARY; the demo goes on without LSL"),
            std::string::npos)
      << result.output;
  // The cut-off text matches both "started" and "stopped", so one search rules out both outlet
  // lines.
  EXPECT_EQ(result.output.find("LSL outlet st"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("summary: "), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("tiravo-demo: disconnected"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace tiravo::test
