// The calibration and validation target windows through the public API,
// against a scripted tracker, on the headless window backend: what the
// windows cover, what their pixels show and when they go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "../integration/scripted_tracker.h"
#include "TiravoAPI.h"
#include "calibration/calibration_module.h"
#include "calibration/display_information.h"
#include "calibration/windows/calibration_api_window.h"
#include "calibration_setup.h"
#include "drawing/pixel_buffer.h"
#include "drawing/targets.h"
#include "platform/headless_windows.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;
using platform::DisplayRect;
using platform::WindowKind;
using platform::headless::LiveWindows;
using platform::headless::WindowSnapshot;
using test::Eventually;
using test::ScriptedTracker;

constexpr const char* kTwoMonitors = "1280x1024+0+0,800x600+1280+0";
constexpr const char* kOneMonitor = "1024x768+0+0";

// The live target windows.
std::vector<WindowSnapshot> TargetWindowsShown() {
  std::vector<WindowSnapshot> shown;
  for (WindowSnapshot& window : LiveWindows()) {
    if (window.kind == WindowKind::kTarget) shown.push_back(std::move(window));
  }
  return shown;
}

std::optional<WindowSnapshot> OnlyTargetWindow() {
  std::vector<WindowSnapshot> shown = TargetWindowsShown();
  if (shown.size() != 1) return std::nullopt;
  return shown.front();
}

bool SameArea(const DisplayRect& a, const DisplayRect& b) {
  return a.width == b.width && a.height == b.height && a.x == b.x && a.y == b.y;
}

// Whether the window shows exactly what the drawing module draws for the
// set-up's target at (x, y).
bool ShowsTargetAt(const WindowSnapshot& window, const CalibrationSetupStruct& setup, int x,
                   int y) {
  PixelBuffer expected(window.area.width, window.area.height, PixelFormat::Bgrx32);
  DrawTargetPicture(expected, setup, x, y, nullptr);
  for (int row = 0; row < expected.Height(); ++row) {
    for (int column = 0; column < expected.Width(); ++column) {
      const Colour c = expected.PixelAt(column, row);
      const std::uint32_t rgb = (std::uint32_t{c.red} << 16) | (c.green << 8) | c.blue;
      if (window.PixelAt(column, row) != rgb) return false;
    }
  }
  return true;
}

// Waits (bounded) until the only target window shows the target at (x, y).
bool EventuallyShowsTargetAt(const CalibrationSetupStruct& setup, int x, int y) {
  return Eventually(
      [&] {
        std::optional<WindowSnapshot> window = OnlyTargetWindow();
        return window && ShowsTargetAt(*window, setup, x, y);
      },
      5s);
}

// A call's result once it has returned (bounded); nothing when it hangs.
std::optional<int> ResultOf(std::future<int>& call, std::chrono::seconds limit = 5s) {
  if (call.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return call.get();
}

class TargetWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TIRAVO_DISPLAY", "headless", 1);
    setenv("TIRAVO_HEADLESS_DISPLAYS", kTwoMonitors, 1);
  }
  void TearDown() override {
    tr_Disconnect();
    // A call left hanging by a failed test must not outlive the tracker.
    if (call_.valid()) call_.wait_for(5s);
    unsetenv("TIRAVO_HEADLESS_DISPLAYS");  // the next test's displays are its own
  }

  void Connect() {
    // The library read the displays when it was loaded; the test's
    // monitors stand in for them from here on.
    GetDisplayDeviceInformation();
    tracker_ = std::make_unique<ScriptedTracker>("LYN USB", "2.11.3");
    tracker_->Answer("ET_CAL 5", {"ET_CAL"});
    ASSERT_EQ(tracker_->Connect(), RC_SUCCESS);
  }

  void Setup(int display, int visualization = 1) {
    setup_ = test::CalibrationSetupOf(5, visualization);
    setup_.displayDevice = display;
    ASSERT_EQ(tr_SetupCalibration(&setup_), RC_SUCCESS);
  }

  // A blocking calibration on another thread, its five points announced
  // and the first one due.
  void StartCalibrationAtFirstPoint() {
    const std::size_t mark = tracker_->Mark();
    call_ = std::async(std::launch::async, [] { return tr_Calibrate(); });
    ASSERT_TRUE(Eventually([&] {
      for (const std::string& c : tracker_->CommandsSince(mark))
        if (c == "ET_CAL 5") return true;
      return false;
    }));
    for (const char* point : {"ET_PNT 1 400 300", "ET_PNT 2 100 100", "ET_PNT 3 700 100",
                              "ET_PNT 4 100 500", "ET_PNT 5 700 500"}) {
      tracker_->Send(point);
    }
    tracker_->Send("ET_CHG 1");
  }

  std::unique_ptr<ScriptedTracker> tracker_;
  CalibrationSetupStruct setup_{};
  std::future<int> call_;
};

struct DisplayCase {
  const char* name;
  const char* displays;
  int display;
  DisplayRect area;
};

class TargetWindowDisplays : public TargetWindows,
                             public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(TargetWindowDisplays, ABlockingCalibrationShowsEachPointOnTheChosenDisplayAndEnds) {
  setenv("TIRAVO_HEADLESS_DISPLAYS", GetParam().displays, 1);
  Connect();
  Setup(GetParam().display);
  StartCalibrationAtFirstPoint();
  ASSERT_TRUE(EventuallyShowsTargetAt(setup_, 400, 300));
  const WindowSnapshot window = *OnlyTargetWindow();
  EXPECT_TRUE(SameArea(window.area, GetParam().area))
      << window.area.width << "x" << window.area.height << "+" << window.area.x << "+"
      << window.area.y;
  EXPECT_EQ(window.title, "Calibration Window");
  EXPECT_TRUE(window.pointerHidden);
  EXPECT_EQ(call_.wait_for(0s), std::future_status::timeout) << "blocks while shown";

  tracker_->Send("ET_CHG 3");
  EXPECT_TRUE(EventuallyShowsTargetAt(setup_, 700, 100)) << "the target moves to point 3";
  EXPECT_EQ(OnlyTargetWindow()->id, window.id) << "in the same window";

  tracker_->Send("ET_FIN");
  EXPECT_EQ(ResultOf(call_), RC_SUCCESS);
  EXPECT_TRUE(TargetWindowsShown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Displays, TargetWindowDisplays,
    ::testing::Values(DisplayCase{"Primary", kTwoMonitors, 0, {1280, 1024, 0, 0}},
                      DisplayCase{"Secondary", kTwoMonitors, 1, {800, 600, 1280, 0}},
                      // Display 1 asked for with one monitor: the primary.
                      DisplayCase{"OnlyMonitor", kOneMonitor, 1, {1024, 768, 0, 0}}),
    [](const ::testing::TestParamInfo<DisplayCase>& param) { return param.param.name; });

TEST_F(TargetWindows, NoPointDueWithinHalfASecondShowsNoWindowAndTheCallReturns) {
  Connect();
  Setup(0);
  call_ = std::async(std::launch::async, [] { return tr_Calibrate(); });
  tracker_->Send("ET_PNT 1 400 300");
  EXPECT_EQ(ResultOf(call_), RC_SUCCESS);
  EXPECT_TRUE(TargetWindowsShown().empty());
  // A point that comes later still shows none: the run's thread has ended.
  tracker_->Send("ET_CHG 1");
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(TargetWindowsShown().empty());
}

TEST_F(TargetWindows, ASecondCalibrateWhileTheFirstIsShownStartsNothing) {
  Connect();
  Setup(0);
  StartCalibrationAtFirstPoint();
  ASSERT_TRUE(EventuallyShowsTargetAt(setup_, 400, 300));
  const std::uint64_t first = OnlyTargetWindow()->id;
  const std::size_t mark = tracker_->Mark();
  EXPECT_EQ(tr_Calibrate(), RC_SUCCESS) << "returns at once";
  std::this_thread::sleep_for(100ms);
  for (const std::string& command : tracker_->CommandsSince(mark)) {
    EXPECT_NE(command, "ET_CAL 5") << "no second start";
  }
  ASSERT_TRUE(OnlyTargetWindow());
  EXPECT_EQ(OnlyTargetWindow()->id, first);
  tracker_->Send("ET_FIN");
  EXPECT_EQ(ResultOf(call_), RC_SUCCESS);
}

TEST_F(TargetWindows, AWindowClosedByTheUserEndsTheBlockingCallAndIsShownByTheNextCalibration) {
  Connect();
  Setup(0);
  StartCalibrationAtFirstPoint();
  ASSERT_TRUE(EventuallyShowsTargetAt(setup_, 400, 300));
  const std::uint64_t first = OnlyTargetWindow()->id;
  ASSERT_TRUE(platform::headless::RequestClose(first));
  EXPECT_EQ(ResultOf(call_), RC_SUCCESS);
  EXPECT_TRUE(TargetWindowsShown().empty());

  StartCalibrationAtFirstPoint();
  ASSERT_TRUE(EventuallyShowsTargetAt(setup_, 400, 300)) << "a new window";
  EXPECT_NE(OnlyTargetWindow()->id, first);
  tracker_->Send("ET_FIN");
  EXPECT_EQ(ResultOf(call_), RC_SUCCESS);
  EXPECT_TRUE(TargetWindowsShown().empty());
}

TEST_F(TargetWindows, ADisconnectEndsABlockingCalibrationItsWindowAndItsThread) {
  Connect();
  Setup(1);
  StartCalibrationAtFirstPoint();
  ASSERT_TRUE(EventuallyShowsTargetAt(setup_, 400, 300));
  EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_EQ(ResultOf(call_), RC_NOT_CONNECTED);
  EXPECT_TRUE(TargetWindowsShown().empty());
  EXPECT_FALSE(Module<CalibrationModule>().calibrationVisualizationThread.Running());
}

// Each calibration's window has its own short-lived thread: a frame of the
// display's size made anew by each would stay in that thread's malloc
// arena, and the process grew with every calibration. The window keeps one.
TEST_F(TargetWindows, CalibrationsEndedByTheDisconnectDrawIntoTheOneKeptFrame) {
  int allocationsAfterFirst = -1;
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    Connect();
    Setup(0);
    StartCalibrationAtFirstPoint();
    ASSERT_TRUE(EventuallyShowsTargetAt(setup_, 400, 300));
    EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
    EXPECT_EQ(ResultOf(call_), RC_NOT_CONNECTED);
    if (cycle == 0) allocationsAfterFirst = CalibrationTargetWindow().FrameAllocations();
  }
  EXPECT_EQ(CalibrationTargetWindow().FrameAllocations(), allocationsAfterFirst);

  // A calibration area of another size has a frame of its own size.
  setenv("TIRAVO_HEADLESS_DISPLAYS", kOneMonitor, 1);
  Connect();
  Setup(0);
  StartCalibrationAtFirstPoint();
  ASSERT_TRUE(EventuallyShowsTargetAt(setup_, 400, 300));
  EXPECT_TRUE(SameArea(OnlyTargetWindow()->area, {1024, 768, 0, 0}));
  EXPECT_EQ(CalibrationTargetWindow().FrameAllocations(), allocationsAfterFirst + 1);
}

TEST_F(TargetWindows, ABlockingValidationWalksTheGridInItsWindowAndEnds) {
  Connect();
  Setup(0, 0);
  ASSERT_EQ(tr_Calibrate(), RC_SUCCESS);
  tracker_->Send("ET_FIN");
  ASSERT_TRUE(Eventually([] {
    CalibPointStruct point;
    return tr_GetCurrentCalibrationPoint(&point) == RC_NO_VALID_DATA;
  }));
  Setup(0);
  // The default grid on the 1280 x 1024 primary display: 2 x 2 points at
  // a quarter of the area from its edges.
  call_ = std::async(std::launch::async, [] { return tr_Validate(); });
  ASSERT_TRUE(EventuallyShowsTargetAt(setup_, 320, 256));
  EXPECT_EQ(OnlyTargetWindow()->title, "Validation Window");
  EXPECT_TRUE(SameArea(OnlyTargetWindow()->area, {1280, 1024, 0, 0}));

  tracker_->Send("ET_VLX 321 257 1.0 2.0 322 258 5.0 6.0");
  EXPECT_TRUE(EventuallyShowsTargetAt(setup_, 960, 256));
  for (const char* reply :
       {"ET_VLX 961 257 3.0 4.0 962 258 7.0 8.0", "ET_VLX 321 769 1.0 2.0 322 770 5.0 6.0"}) {
    tracker_->Send(reply);
  }
  EXPECT_TRUE(EventuallyShowsTargetAt(setup_, 960, 768));
  tracker_->Send("ET_VLX 961 769 3.0 4.0 962 770 7.0 8.0");
  EXPECT_EQ(ResultOf(call_), RC_SUCCESS);
  EXPECT_TRUE(TargetWindowsShown().empty());
}

}  // namespace
}  // namespace tiravo
