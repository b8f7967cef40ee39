// tiravo-demo --show on an X display: the library's calibration and
// validation targets and its tracking and accuracy monitors open as windows
// while the session runs, and the session still ends well.
// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "demo_output.h"
#include "temp_dir.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// The demo creates and destroys its windows while the test looks at them,
// so a request about one of them may fail (BadWindow): no fault, and it must
// not end the test process as Xlib's default handler would.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The names of the top-level windows on the display now.
std::set<std::string> WindowNames(Display* display) {
  std::set<std::string> names;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return names;
  }
  for (unsigned int index = 0; index < count; ++index) {
    char* name = nullptr;
    if (XFetchName(display, children[index], &name) != 0 && name != nullptr) {
      names.insert(name);
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return names;
}

TEST(DemoProgramX11, ShowOpensTheTargetsAndTheMonitors) {
  const char* displayName = std::getenv("DISPLAY");
  Display* display = displayName != nullptr ? XOpenDisplay(nullptr) : nullptr;
  if (display == nullptr) {
    GTEST_SKIP() << "no X display server answers; scripts/with-xvfb runs this test against Xvfb";
  }
  XSetErrorHandler(&IgnoreError);
  TempDir data;
  ProgramRun run({"--show", "--seconds", "3", "--data-dir", data.path().string()});
  run.environment = {{"DISPLAY", displayName}, {"TIRAVO_DISPLAY", "x11"}};
  ProgramResult result;
  std::atomic<bool> ended{false};
  std::thread demo([&] {
    result = RunDemo(run);
    ended = true;
  });
  // Every window seen while the demo runs (bounded by the run's own limit).
  std::set<std::string> seen;
  while (!ended) {
    for (const std::string& name : WindowNames(display)) seen.insert(name);
    std::this_thread::sleep_for(20ms);
  }
  demo.join();
  XCloseDisplay(display);

  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("targets drawn by the library"), std::string::npos) << result.output;
  for (const char* window : {"Calibration Window", "Validation Window", "Tracking Monitor",
                             "Eye Image Monitor", "Accuracy Monitor"}) {
    EXPECT_TRUE(seen.count(window)) << window << " never opened\n" << result.output;
  }
  EXPECT_EQ(ReadPictures(result.output).size(), 4u) << result.output;
}

}  // namespace
}  // namespace tiravo::test
