// Calibration and validation in the library's own windows under X11,
// through the public API against the simulator: points accepted and runs
// aborted by real key presses (xdotool) that reach the keyboard watcher,
// the target window on the chosen monitor, and what the X server shows
// compared pixel for pixel with the drawing module's rendering of the same
// target. Needs the two-monitor Xvfb of scripts/with-xvfb; skipped elsewhere.
#ifdef TIRAVO_TEST_X11
// clang-format off
#include "x11_display.h"
#include "calibration_setup.h"
#include "../integration/simulator_fixture.h"
#include "../unit/picture_png.h"
#include "TiravoAPI.h"
#include "drawing/pixel_buffer.h"
#include "drawing/targets.h"
#include "platform/displays.h"
#include "calibration/calibration_module.h"
#include "state/library_state.h"
#include "temp_dir.h"
// clang-format on

#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiravo {
namespace {

using namespace std::chrono_literals;
using platform::DisplayRect;

// The monitors of scripts/with-xvfb: display 0 and display 1.
constexpr DisplayRect kPrimary{1920, 1080, 0, 0};
constexpr DisplayRect kSecondary{1280, 1024, 1920, 0};

// The first datagram the simulator sends that the test keeps (on the
// simulator's thread), and the test's bounded wait for it.
class HeldReply {
 public:
  void Keep(std::string_view datagram) {
    std::lock_guard guard(lock_);
    if (!kept_) kept_ = std::string(datagram);
  }
  std::optional<std::string> Wait() {
    std::optional<std::string> kept;
    test::Eventually([&] {
      std::lock_guard guard(lock_);
      return (kept = kept_).has_value();
    });
    return kept;
  }

 private:
  std::mutex lock_;
  std::optional<std::string> kept_;
};

class X11Calibration : public test::SimulatorTest, protected test::X11Connection {
 protected:
  void SetUp() override {
    if (!OpenX11()) GTEST_SKIP() << kNoServer;
    if (std::getenv("TIRAVO_TEST_XVFB") == nullptr) {
      GTEST_SKIP() << "the monitors are known only on the Xvfb of scripts/with-xvfb";
    }
    if (std::system("xdotool version >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "xdotool is missing (scripts/bootstrap installs it)";
    }
    sim::SimulatorConfig config = test::DefaultSimulatorConfig();
    config.dataDirectory = data_.path();
    // Points are accepted only by "ET_ACC": by the test's key presses.
    config.scriptedCalibration = true;
    StartSimulator(config);
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  void TearDown() override {
    tr_Disconnect();
    // A call left hanging by a failed test must not outlive the simulator.
    if (call_.valid()) call_.wait_for(5s);
    SimulatorTest::TearDown();
    CloseX11();
  }

  // Five points, accepted only by the space key; targets drawn.
  void SetUpCalibration(int display) {
    setup_ = test::CalibrationSetupOf(5, 1, 0);
    setup_.displayDevice = display;
    ASSERT_EQ(tr_SetupCalibration(&setup_), RC_SUCCESS);
  }

  // A blocking calibration on another thread; its window once shown.
  std::optional<::Window> StartCalibrationShown() {
    call_ = std::async(std::launch::async, [] { return tr_Calibrate(); });
    return WaitForWindow("Calibration Window");
  }

  // The screen's pixels on `area` that differ from the drawn first point
  // once the calibration shows it (bounded), 0 when it is shown exactly.
  int FirstPointDifferences(const DisplayRect& area) {
    const CalibPointStruct point = WaitForCurrentPoint(1);
    if (point.number != 1) return -1;
    return EventualDifferences(area, point.positionX, point.positionY);
  }

  // The call's result once it has returned (bounded); nothing when it hangs.
  std::optional<int> Result(std::chrono::seconds limit = 10s) {
    if (call_.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return call_.get();
  }

  std::optional<::Window> WaitForWindow(const std::string& title) {
    std::optional<::Window> window;
    Eventually([&] { return (window = FindWindowNamed(title)).has_value(); });
    return window;
  }

  bool WindowGone(const std::string& title) {
    return Eventually([&] { return !FindWindowNamed(title).has_value(); });
  }

  // Whether the window is an override-redirect window of exactly `area`.
  bool CoversExactly(::Window window, const DisplayRect& area) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return false;
    int x = -1;
    int y = -1;
    ::Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return attributes.override_redirect && attributes.border_width == 0 && x == area.x &&
           y == area.y && attributes.width == area.width && attributes.height == area.height;
  }

  // The point the calibration shows once its number is `number` (bounded).
  static CalibPointStruct WaitForCurrentPoint(int number) {
    CalibPointStruct point{-1, -1, -1};
    Eventually([&] {
      return tr_GetCurrentCalibrationPoint(&point) == RC_SUCCESS && point.number == number;
    });
    return point;
  }

  // What the screen shows on `area`, BGRX.
  std::vector<std::uint8_t> Screen(const DisplayRect& area) {
    return ReadPixels(DefaultRootWindow(display_), area.x, area.y, area.width, area.height);
  }

  // The pixels of the screen's `area` that differ from the drawing module's
  // picture of the set-up's target at (x, y) of the area.
  int DifferencesFromTarget(const DisplayRect& area, int x, int y) {
    PixelBuffer expected(area.width, area.height, PixelFormat::Bgrx32);
    DrawTargetPicture(expected, setup_, x, y, nullptr);
    const std::vector<std::uint8_t> shown = Screen(area);
    int differences = 0;
    for (int row = 0; row < area.height; ++row) {
      for (int column = 0; column < area.width; ++column) {
        const Colour c = expected.PixelAt(column, row);
        const std::uint8_t* pixel =
            shown.data() + (static_cast<std::size_t>(row) * area.width + column) * 4;
        if (pixel[0] != c.blue || pixel[1] != c.green || pixel[2] != c.red) ++differences;
      }
    }
    return differences;
  }

  // Waits (bounded) until the screen shows exactly the target at (x, y):
  // the animation towards it has ended. The differences then, 0 when shown.
  int EventualDifferences(const DisplayRect& area, int x, int y) {
    int differences = -1;
    Eventually([&] { return (differences = DifferencesFromTarget(area, x, y)) == 0; });
    return differences;
  }

  // Saves the whole screen as pictures/<name>.png for a person to look at.
  void SaveScreenshot(const std::string& name) {
    XWindowAttributes root{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
    const DisplayRect all{root.width, root.height, 0, 0};
    const std::vector<std::uint8_t> bgrx = Screen(all);
    std::vector<std::uint8_t> rgba(bgrx.size());
    for (std::size_t i = 0; i + 3 < bgrx.size(); i += 4) {
      rgba[i] = bgrx[i + 2];
      rgba[i + 1] = bgrx[i + 1];
      rgba[i + 2] = bgrx[i];
      rgba[i + 3] = 255;
    }
    std::error_code error;
    std::filesystem::create_directories("pictures", error);
    test::WritePng("pictures/" + name + ".png", all.width, all.height, rgba);
  }

  // A real key press and release, as a person's.
  static bool PressKey(const std::string& key) {
    return std::system(("xdotool key " + key).c_str()) == 0;
  }

  int CommandsStartingWith(const std::string& prefix) {
    int count = 0;
    for (const std::string& command : CommandsReceived()) count += command.starts_with(prefix);
    return count;
  }

  test::TempDir data_;
  CalibrationSetupStruct setup_{};
  std::future<int> call_;
};

TEST_F(X11Calibration, FivePointsAcceptedBySpaceOnTheSecondMonitorThenABlockingValidation) {
  SetUpCalibration(1);
  const std::optional<::Window> window = StartCalibrationShown();
  ASSERT_TRUE(window.has_value());
  EXPECT_TRUE(CoversExactly(*window, kSecondary));
  EXPECT_TRUE(PointerInvisibleAt(kSecondary.x + 50, kSecondary.y + 50));
  for (int number = 1; number <= 5; ++number) {
    SCOPED_TRACE(number);
    const CalibPointStruct point = WaitForCurrentPoint(number);
    ASSERT_EQ(point.number, number);
    ASSERT_EQ(EventualDifferences(kSecondary, point.positionX, point.positionY), 0);
    if (number == 1) SaveScreenshot("x11_calibration_point_1_on_display_1");
    EXPECT_EQ(call_.wait_for(0s), std::future_status::timeout) << "blocks until the last point";
    ASSERT_TRUE(PressKey("space"));
  }
  EXPECT_EQ(Result(), RC_SUCCESS);
  EXPECT_TRUE(WindowGone("Calibration Window"));
  EXPECT_EQ(CommandsStartingWith("ET_ACC"), 5) << "one accept per press";
  AccuracyResultStruct accuracy{};
  EXPECT_EQ(tr_GetAccuracy(&accuracy, 0), RC_NOT_VALIDATED) << "calibrated";

  simulator().clearReceived();
  // The simulator answers each point at once, so the whole validation may
  // be over before a loaded machine looks at its window: the server's reply
  // to the first point is held back until the test has seen the window.
  const auto heldReply = std::make_shared<HeldReply>();
  simulator().setSendObserver([heldReply](std::string_view datagram) {
    if (datagram.starts_with("ET_VLX")) heldReply->Keep(datagram);
  });
  simulator().setFault("ET_VLX", sim::ReplyFault{.dropFirst = 1});
  call_ = std::async(std::launch::async, [] { return tr_Validate(); });
  const std::optional<::Window> validation = WaitForWindow("Validation Window");
  ASSERT_TRUE(validation.has_value());
  EXPECT_TRUE(CoversExactly(*validation, kSecondary));
  // Its first frame: the background grey to the monitor's corners.
  EXPECT_TRUE(Eventually([&] {
    const std::vector<std::uint8_t> corner =
        ReadPixels(DefaultRootWindow(display_), kSecondary.x + kSecondary.width - 1,
                   kSecondary.y + kSecondary.height - 1, 1, 1);
    const auto grey = static_cast<std::uint8_t>(setup_.backgroundBrightness);
    return corner[0] == grey && corner[1] == grey && corner[2] == grey;
  }));
  SaveScreenshot("x11_validation_on_display_1");
  const std::optional<std::string> firstReply = heldReply->Wait();
  ASSERT_TRUE(firstReply.has_value()) << "the server answered the first point";
  EXPECT_EQ(call_.wait_for(0s), std::future_status::timeout) << "waits for the first point";
  simulator().sendRaw(*firstReply);
  EXPECT_EQ(Result(), RC_SUCCESS);
  EXPECT_TRUE(WindowGone("Validation Window"));
  EXPECT_EQ(tr_GetAccuracy(&accuracy, 0), RC_SUCCESS);
  // The 2 x 2 grid on the chosen monitor's area.
  std::vector<std::string> sent;
  for (const std::string& command : CommandsReceived()) {
    if (command.starts_with("ET_VLX")) sent.push_back(command);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"ET_VLX 320 256", "ET_VLX 960 256", "ET_VLX 320 768",
                                            "ET_VLX 960 768"}));
}

TEST_F(X11Calibration, EscapeAbortsACalibrationShownOnThePrimaryMonitor) {
  SetUpCalibration(0);
  const std::optional<::Window> window = StartCalibrationShown();
  ASSERT_TRUE(window.has_value());
  EXPECT_TRUE(CoversExactly(*window, kPrimary));
  ASSERT_EQ(FirstPointDifferences(kPrimary), 0);
  SaveScreenshot("x11_calibration_point_1_on_display_0");
  ASSERT_TRUE(PressKey("Escape"));
  EXPECT_EQ(Result(), RC_CALIBRATION_ABORTED);
  EXPECT_TRUE(WindowGone("Calibration Window"));
  EXPECT_EQ(CommandsStartingWith("ET_BRK"), 1);
  EXPECT_EQ(CommandsStartingWith("ET_ACC"), 0);
  EXPECT_EQ(tr_Validate(), RC_NOT_CALIBRATED);
}

TEST_F(X11Calibration, AWindowClosedByTheUserEndsTheCallAndTheNextCalibrationShowsItAgain) {
  SetUpCalibration(0);
  const std::optional<::Window> window = StartCalibrationShown();
  ASSERT_TRUE(window.has_value());
  ASSERT_EQ(WaitForCurrentPoint(1).number, 1);
  SendCloseRequest(*window);
  EXPECT_EQ(Result(), RC_SUCCESS);
  EXPECT_TRUE(WindowGone("Calibration Window"));

  // The server's run goes on; a new calibration starts it again, shown.
  const std::optional<::Window> again = StartCalibrationShown();
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(CoversExactly(*again, kPrimary));
  EXPECT_EQ(FirstPointDifferences(kPrimary), 0);
  EXPECT_EQ(CommandsStartingWith("ET_CAL"), 2);
  ASSERT_TRUE(PressKey("Escape"));
  EXPECT_EQ(Result(), RC_CALIBRATION_ABORTED);
  EXPECT_TRUE(WindowGone("Calibration Window"));
}

TEST_F(X11Calibration, ADisconnectFromAnotherThreadEndsABlockingCalibrationAndItsWindow) {
  SetUpCalibration(1);
  ASSERT_TRUE(StartCalibrationShown().has_value());
  ASSERT_EQ(WaitForCurrentPoint(1).number, 1);
  EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_EQ(Result(), RC_NOT_CONNECTED);
  EXPECT_TRUE(WindowGone("Calibration Window"));
  EXPECT_FALSE(Module<CalibrationModule>().calibrationVisualizationThread.Running());
}

// The window's X client killed (as xkill does) while a blocking calibration
// shows it: the call returns as after the user's close, the process goes
// on, and the next calibration shows its window again.
TEST_F(X11Calibration, KillingTheWindowsXClientEndsTheCallAsAClose) {
  SetUpCalibration(0);
  const std::optional<::Window> window = StartCalibrationShown();
  ASSERT_TRUE(window.has_value());
  ASSERT_EQ(WaitForCurrentPoint(1).number, 1);
  XKillClient(display_, *window);
  XSync(display_, False);
  EXPECT_EQ(Result(), RC_SUCCESS);
  EXPECT_TRUE(WindowGone("Calibration Window"));

  const std::optional<::Window> again = StartCalibrationShown();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(FirstPointDifferences(kPrimary), 0);
  ASSERT_TRUE(PressKey("Escape"));
  EXPECT_EQ(Result(), RC_CALIBRATION_ABORTED);
}

// The window destroyed by another X client (the test's) during a blocking
// calibration: the call returns at once as after the user's close (the
// window's end is an event of its own connection), nothing later about the
// gone window ends the process, and the run goes on in a new window.
TEST_F(X11Calibration, AWindowDestroyedByAnotherClientEndsTheCallAsAClose) {
  SetUpCalibration(1);
  const std::optional<::Window> window = StartCalibrationShown();
  ASSERT_TRUE(window.has_value());
  ASSERT_EQ(WaitForCurrentPoint(1).number, 1);
  XDestroyWindow(display_, *window);
  XSync(display_, False);
  EXPECT_EQ(Result(), RC_SUCCESS) << "the call returns without waiting for the server";

  // The server's run goes on: points accepted by space finish it, shown.
  const std::optional<::Window> again = StartCalibrationShown();
  ASSERT_TRUE(again.has_value());
  for (int number = 1; number <= 5; ++number) {
    ASSERT_EQ(WaitForCurrentPoint(number).number, number);
    ASSERT_TRUE(PressKey("space"));
  }
  EXPECT_EQ(Result(), RC_SUCCESS);
  EXPECT_TRUE(WindowGone("Calibration Window"));
}

}  // namespace
}  // namespace tiravo
#endif
