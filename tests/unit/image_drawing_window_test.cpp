// The image window on the headless backend: pictures handed to it from
// another thread reach the screen converted, and every way of closing it
// ends its thread.
#include "imaging/image_drawing_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <vector>

#include "../integration/scripted_tracker.h"
#include "platform/headless_windows.h"

namespace tiravo {
namespace {

namespace headless = platform::headless;
using test::Eventually;

class ImageDrawingWindowTest : public ::testing::Test {
 protected:
  // Runs after window_ is constructed but before the test body, so the variable is set before any
  // window thread starts.
  void SetUp() override { setenv("TIRAVO_DISPLAY", "headless", 1); }

  // Runs the window on a thread of its own, as a monitor thread does.
  std::future<int> Run(ImageDrawingWindow& window) {
    // Marked open on the calling thread, before the new one starts, so a close or picture sent
    // right after Run does not depend on how far that thread has got.
    window.setOpen();
    // The lambda refers to the window, and the future's destructor waits for the run to end.
    // Declare the window before the future so that it outlives the run.
    return std::async(std::launch::async, [&] { return window.createAndRun(stop_); });
  }

  static std::vector<headless::WindowSnapshot> Windows() { return headless::LiveWindows(); }

  ImageDrawingWindow window_;
  // With manual reset the event stays set until Reset, so a test that runs several windows has to
  // clear it between them.
  platform::Event stop_{platform::ResetMode::kManual};
};

TEST_F(ImageDrawingWindowTest, GreyPicturesFromAnotherThreadAreShownOnceTheWindowExists) {
  const std::vector<std::uint8_t> grey = {10, 20, 30, 40, 50, 60};  // 3 x 2
  EXPECT_EQ(window_.showPicture(grey.data(), grey.size()), 0) << "not open";
  std::future<int> run = Run(window_);
  EXPECT_TRUE(Windows().empty()) << "waits for its size";
  window_.setup("Eye Image Monitor", 5, 6, 3, 2, 1, kSourceGrey);
  // The window is created on the other thread some time after setup, so the call is repeated until
  // it is accepted with 1.
  ASSERT_TRUE(Eventually([&] { return window_.showPicture(grey.data(), grey.size()) == 1; }));
  ASSERT_TRUE(Eventually([] { return !Windows().empty() && Windows()[0].presentCount > 0; }));
  const headless::WindowSnapshot shown = Windows()[0];
  EXPECT_EQ(shown.title, "Eye Image Monitor");
  EXPECT_EQ(shown.area.x, 5);
  EXPECT_EQ(shown.area.width, 3);
  // The last pixel of the 3 x 2 picture is byte 1 * 3 + 2 = 5, value 60 or 0x3C, repeated in all
  // three colour channels.
  EXPECT_EQ(shown.PixelAt(2, 1), 0x3C3C3Cu);
  EXPECT_EQ(window_.showPicture(grey.data(), grey.size() - 1), RC_WINDOW_MESSAGE_FAILED)
      << "short picture";
  EXPECT_EQ(window_.close(), 1);
  // The bounded wait comes first because get() alone would block without limit if the window
  // failed to end.
  ASSERT_EQ(run.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  EXPECT_EQ(run.get(), 0);
  EXPECT_FALSE(window_.isOpen());
  EXPECT_TRUE(Windows().empty());
}

TEST_F(ImageDrawingWindowTest, A24BitPictureCarriesTheGazeDiscOfItsOverlay) {
  constexpr int kWidth = 200, kHeight = 100;
  const std::vector<std::uint8_t> bgr(kWidth * kHeight * 3, 40);
  std::future<int> run = Run(window_);
  window_.setup("Scene Image Monitor", 0, 0, kWidth, kHeight, 1, kSource24Bit);
  GazeSampleStruct overlay{};
  // The fractions are dropped: 100.6 becomes 100 and the box spans 100 - 15 to 100 + 15. Rounding
  // to 101 would shift it to 86 to 116 and fail the edge checks below.
  overlay.leftEye.gazeX = 100.6;
  overlay.leftEye.gazeY = 50.2;
  ASSERT_TRUE(Eventually([&] {
    return window_.showPicture24(kWidth, kHeight, bgr.data(), bgr.size(), overlay) == 1;
  }));
  // The disc's box is 85, 35 to 115, 65 (right and bottom exclusive).
  const auto discShown = [] {
    // Both conditions look at one snapshot, so the pixel is read from the same list whose size was
    // checked.
    const auto windows = Windows();
    return windows.size() == 1 && windows[0].PixelAt(100, 50) == 0x0000FFu;
  };
  ASSERT_TRUE(Eventually(discShown));
  const headless::WindowSnapshot withDisc = Windows()[0];
  // The outermost disc pixels on the two centre lines, then their neighbours one step outside,
  // which keep the picture's 40 (0x28) in each channel.
  for (auto [x, y] :
       {std::pair{85, 50}, std::pair{114, 50}, std::pair{100, 35}, std::pair{100, 64}}) {
    EXPECT_EQ(withDisc.PixelAt(x, y), 0x0000FFu) << x << ", " << y;
  }
  for (auto [x, y] :
       {std::pair{84, 50}, std::pair{115, 50}, std::pair{100, 34}, std::pair{100, 65}}) {
    EXPECT_EQ(withDisc.PixelAt(x, y), 0x282828u) << x << ", " << y;
  }

  overlay.leftEye.gazeX = 0.0;  // no gaze: no disc
  ASSERT_EQ(window_.showPicture24(kWidth, kHeight, bgr.data(), bgr.size(), overlay), 1);
  // The old picture with its disc can stay on screen for a moment after the call, hence the wait.
  // gazeY is still 50.2, so a zero gazeX alone suppresses the disc.
  EXPECT_TRUE(Eventually([] { return Windows()[0].PixelAt(100, 50) == 0x282828u; }));
  EXPECT_EQ(window_.showPicture24(kWidth, kHeight, bgr.data(), bgr.size() - 1, overlay),
            RC_WINDOW_MESSAGE_FAILED)
      << "short picture";
  window_.close();
  ASSERT_EQ(run.wait_for(std::chrono::seconds(2)), std::future_status::ready);
}

TEST_F(ImageDrawingWindowTest, EveryWayOfClosingEndsTheRun) {
  enum class Close { kUser, kStopWhileShown, kStopWhileWaiting, kCloseBeforeTheWindowExists };
  for (Close how : {Close::kUser, Close::kStopWhileShown, Close::kStopWhileWaiting,
                    Close::kCloseBeforeTheWindowExists}) {
    SCOPED_TRACE(static_cast<int>(how));
    stop_.Reset();
    // A window not yet set up, so that it waits for its size.
    ImageDrawingWindow window;
    std::future<int> run = Run(window);
    if (how == Close::kCloseBeforeTheWindowExists) {
      // The call reports failure as there is no window to receive it, yet the request is kept:
      // nothing else in this turn asks the run to end, and it still returns 0.
      EXPECT_EQ(window.close(), RC_WINDOW_MESSAGE_FAILED);
    }
    if (how != Close::kStopWhileWaiting) {
      window.setup("Tracking Monitor", 0, 0, 4, 4, 1, kSource24Bit);
    }
    if (how == Close::kUser || how == Close::kStopWhileShown) {
      // Without this wait the stop could arrive before the window exists, which is the waiting
      // case with its different result.
      ASSERT_TRUE(Eventually([] { return Windows().size() == 1; }));
      if (how == Close::kUser) {
        EXPECT_TRUE(headless::RequestClose(Windows()[0].id));
      } else {
        stop_.Set();
      }
    } else if (how == Close::kStopWhileWaiting) {
      stop_.Set();
    }
    ASSERT_EQ(run.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    // Only a run stopped before it was given a size reports RC_WINDOW_NOT_CREATED.
    EXPECT_EQ(run.get(), how == Close::kStopWhileWaiting ? RC_WINDOW_NOT_CREATED : 0);
    EXPECT_FALSE(window.isOpen());
    EXPECT_TRUE(Windows().empty());
  }
}

}  // namespace
}  // namespace tiravo
