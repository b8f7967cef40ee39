// The headless windows: what a window is given is what the registry shows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <span>
#include <thread>
#include <vector>

#include "frame_pattern.h"
#include "platform/headless_windows.h"
#include "platform/window_system.h"

namespace tiravo::platform {
namespace {

// Opens windows with TIRAVO_DISPLAY set to headless and compares what opening, presenting, pumping
// and destroying them does with what the headless registry reports. Pixels go in through Present
// and come back in a snapshot looked up by window id, while close requests go the other way, from
// the registry to Pump. The registry is shared by the whole process, so the tests that count live
// windows rely on earlier windows having been destroyed with their unique_ptr.
class HeadlessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TIRAVO_DISPLAY", "headless", 1); }

  // A window missing from the registry fails the test but yields an empty snapshot, so the caller
  // can go on without reading an empty optional.
  static headless::WindowSnapshot Snapshot(const Window& window) {
    std::optional<headless::WindowSnapshot> snapshot = headless::FindWindow(window.Id());
    EXPECT_TRUE(snapshot.has_value());
    return snapshot.value_or(headless::WindowSnapshot{});
  }
};

TEST_F(HeadlessWindowTest, WindowsShowTheirKindRectangleAndTitleWhileTheyLive) {
  // The order is width, height, x, y: this window is 1280 by 1024 with its left edge at 1920.
  const DisplayRect area{1280, 1024, 1920, 0};
  std::unique_ptr<Window> target = OpenWindow({WindowKind::kTarget, area, "Calibration Window"});
  std::unique_ptr<Window> image = OpenWindow({WindowKind::kImage, {320, 240, 10, 20}, "Eye Image"});
  ASSERT_NE(target, nullptr);
  ASSERT_NE(image, nullptr);

  std::vector<headless::WindowSnapshot> live = headless::LiveWindows();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].id, target->Id());
  EXPECT_EQ(live[0].kind, WindowKind::kTarget);
  EXPECT_EQ(live[0].title, "Calibration Window");
  EXPECT_EQ(live[0].area.x, 1920);
  EXPECT_EQ(live[0].area.width, 1280);
  EXPECT_EQ(live[0].area.height, 1024);
  EXPECT_TRUE(live[0].pointerHidden);
  EXPECT_EQ(live[1].kind, WindowKind::kImage);
  EXPECT_EQ(live[1].title, "Eye Image");
  EXPECT_FALSE(live[1].pointerHidden);

  // The id is read first because the window is gone after the reset.
  const std::uint64_t imageId = image->Id();
  image.reset();
  EXPECT_FALSE(headless::FindWindow(imageId).has_value());
  EXPECT_EQ(headless::LiveWindows().size(), 1u);
}

TEST_F(HeadlessWindowTest, AnUnusableAreaGivesNoWindow) {
  EXPECT_EQ(OpenWindow({WindowKind::kTarget, {0, 1080, 0, 0}, "none"}), nullptr);
  EXPECT_EQ(OpenWindow({WindowKind::kImage, {640, -1, 0, 0}, "none"}), nullptr);
  EXPECT_TRUE(headless::LiveWindows().empty());
}

TEST_F(HeadlessWindowTest, PresentedPixelsAreReadBackWholeOrInTheChangedRectangle) {
  std::unique_ptr<Window> window = OpenWindow({WindowKind::kTarget, {40, 30, 0, 0}, "t"});
  ASSERT_NE(window, nullptr);
  // Rows with padding, so that the stride is honoured.
  test::FramePattern first(40, 30, 1, 48 * 4);
  // The source rows are 192 bytes apart, the snapshot's 160. A copy that ignored the stride would
  // start row 1 in the padding of row 0 and show up as differences.
  ASSERT_TRUE(window->Present(first.View()));
  headless::WindowSnapshot shown = Snapshot(*window);
  EXPECT_EQ(shown.presentCount, 1);
  EXPECT_EQ(test::CountDifferences(first, shown.pixels, 40 * 4), 0);

  // Only the changed rectangle (clipped at the right edge) comes over.
  test::FramePattern second(40, 30, 2, 40 * 4);
  // The rectangle is x, y, width, height: columns 30 to 79 are cut to 30 to 39, and rows 5 to 14
  // change.
  ASSERT_TRUE(window->Present(second.View(), PixelRect{30, 5, 50, 10}));
  shown = Snapshot(*window);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool changed = x >= 30 && y >= 5 && y < 15;
      ASSERT_EQ(shown.PixelAt(x, y), (changed ? second : first).PixelAt(x, y)) << x << "," << y;
    }
  }

  // Several rectangles (one of them partly outside, one wholly) are one
  // presentation, and the pixels between them stay.
  test::FramePattern third(40, 30, 3, 40 * 4);
  // The first box runs from -2 up to 4, so only columns and rows 0 to 3 of it are visible; the
  // last starts at column 50, past the 40-pixel width.
  const PixelRect boxes[] = {{-2, -2, 6, 6}, {20, 20, 5, 5}, {50, 0, 5, 5}};
  ASSERT_TRUE(window->Present(third.View(), boxes));
  // The window now holds a mix of the first two pictures, so untouched pixels are compared with
  // the previous snapshot and not with one pattern.
  const headless::WindowSnapshot before = shown;
  shown = Snapshot(*window);
  EXPECT_EQ(shown.presentCount, 3);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool changed = (x < 4 && y < 4) || (x >= 20 && x < 25 && y >= 20 && y < 25);
      ASSERT_EQ(shown.PixelAt(x, y), changed ? third.PixelAt(x, y) : before.PixelAt(x, y))
          << x << "," << y;
    }
  }
}

TEST_F(HeadlessWindowTest, FramesThatDoNotFitAreRefused) {
  std::unique_ptr<Window> window = OpenWindow({WindowKind::kImage, {40, 30, 0, 0}, "t"});
  ASSERT_NE(window, nullptr);
  test::FramePattern wrongSize(41, 30, 1, 41 * 4);
  test::FramePattern shortRows(40, 30, 1, 40 * 4);
  FrameView shortStride = shortRows.View();
  // A row of 40 pixels needs 160 bytes, and this stride gives 156.
  shortStride.stride = 39 * 4;
  EXPECT_FALSE(window->Present(wrongSize.View()));
  EXPECT_FALSE(window->Present(shortStride));
  EXPECT_FALSE(window->Present(FrameView{nullptr, 40, 30, 160}));
  // A rectangle wholly outside the window shows nothing and is no fault.
  EXPECT_TRUE(window->Present(shortRows.View(), PixelRect{40, 0, 5, 5}));
  // More rectangles than one presentation takes: nothing is shown.
  std::vector<PixelRect> many(Window::kMostPresentedRects + 1, PixelRect{0, 0, 5, 5});
  EXPECT_FALSE(window->Present(shortRows.View(), std::span<const PixelRect>(many)));
  // The count stays 0 although one call above returned true: a presentation wholly outside the
  // window is accepted but not counted.
  EXPECT_EQ(Snapshot(*window).presentCount, 0);
}

TEST_F(HeadlessWindowTest, ACloseRequestIsReportedOnceAndEndsAWaitingPump) {
  std::unique_ptr<Window> window = OpenWindow({WindowKind::kImage, {64, 48, 0, 0}, "Picture"});
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Pump(0));
  // Only one window is open, so this id belongs to none and the request must be turned down.
  EXPECT_FALSE(headless::RequestClose(window->Id() + 1000));

  const std::uint64_t id = window->Id();
  // The thread gets the id by value and goes through the registry, so it never touches the window
  // object that the main thread is pumping.
  std::thread closer([id] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    headless::RequestClose(id);
  });
  const auto start = std::chrono::steady_clock::now();
  bool closeRequested = false;
  // A pump may return without a close request, so it is repeated; the five-second limit keeps a
  // lost request from looping forever.
  while (!closeRequested && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    closeRequested = window->Pump(1000);
  }
  closer.join();
  EXPECT_TRUE(closeRequested);
  // The earlier pump used up the request, so it must not be reported again.
  EXPECT_FALSE(window->Pump(0));
}

TEST_F(HeadlessWindowTest, PumpReturnsWhenTheWakeEventIsSetAndLeavesItSet) {
  std::unique_ptr<Window> window = OpenWindow({WindowKind::kTarget, {64, 48, 0, 0}, "t"});
  ASSERT_NE(window, nullptr);
  // A wait on an auto-reset event would normally clear it, so finding it still set at the end
  // shows that Pump did not consume it.
  Event wake(ResetMode::kAuto);
  std::thread waker([&wake] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wake.Set();
  });
  // A pump that missed the event would wait the full minute and time out
  // the test.
  EXPECT_FALSE(window->Pump(60'000, &wake));
  waker.join();
  EXPECT_TRUE(wake.IsSet());
}

}  // namespace
}  // namespace tiravo::platform
