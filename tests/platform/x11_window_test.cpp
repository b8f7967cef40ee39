// The X11 windows, looked at from the server's side through a connection of
// the test's own. Skipped without a display server.
#ifdef TIRAVO_TEST_X11
// clang-format off
#include "x11_display.h"
#include "frame_pattern.h"
#include "platform/displays.h"
#include "platform/window_system.h"
// clang-format on

namespace tiravo::platform {
namespace {

class X11WindowTest : public test::X11Test {
 protected:
  std::unique_ptr<Window> Open(WindowKind kind, DisplayRect area, const std::string& title) {
    std::optional<std::unique_ptr<Window>> window = OpenX11Window({kind, area, title});
    EXPECT_TRUE(window.has_value()) << "the X11 backend found no server";
    if (!window.has_value()) return nullptr;
    EXPECT_NE(*window, nullptr);
    return std::move(*window);
  }

  // The window's pixels as the server has them, BGRX rows of width × 4.
  std::vector<std::uint8_t> ReadPixels(const Window& window) {
    const DisplayRect& area = window.spec().area;
    return X11Connection::ReadPixels(window.Id(), 0, 0, area.width, area.height);
  }
};

TEST_F(X11WindowTest, ATargetWindowCoversItsRectangleExactlyAboveAllWithoutPointerAndCanBeClosed) {
  int event = 0;
  int error = 0;
  if (!XFixesQueryExtension(display_, &event, &error)) GTEST_SKIP() << "the server lacks XFixes";
  for (const DisplayRect& area :
       {DisplayRect{1920, 1080, 0, 0}, DisplayRect{1280, 1024, 1920, 0}}) {
    SCOPED_TRACE(area.x);
    std::unique_ptr<Window> window = OpenWindow({WindowKind::kTarget, area, "Calibration Window"});
    ASSERT_NE(window, nullptr);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display_, window->Id(), &attributes));
    EXPECT_EQ(attributes.width, area.width);
    EXPECT_EQ(attributes.height, area.height);
    EXPECT_EQ(attributes.border_width, 0);
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(attributes.map_state, IsViewable);
    int rootX = -1;
    int rootY = -1;
    ::Window child = 0;
    XTranslateCoordinates(display_, window->Id(), DefaultRootWindow(display_), 0, 0, &rootX, &rootY,
                          &child);
    EXPECT_EQ(rootX, area.x);
    EXPECT_EQ(rootY, area.y);
    EXPECT_TRUE(PointerInvisibleAt(area.x + area.width / 2, area.y + area.height / 2));
    // A close request sent to it (no window manager frames it) is the user's close.
    EXPECT_FALSE(window->Pump(0));
    SendCloseRequest(window->Id());
    EXPECT_TRUE(Eventually([&] { return window->Pump(50); }));
  }
  // Without the window the desktop's own pointer shows again.
  EXPECT_FALSE(PointerInvisibleAt(100, 100));
}

TEST_F(X11WindowTest, PresentedPixelsReachTheServerExactlyWholeOrInTheChangedRectangles) {
  std::unique_ptr<Window> window = Open(WindowKind::kTarget, {1920, 1080, 0, 0}, "t");
  ASSERT_NE(window, nullptr);
  test::FramePattern first(1920, 1080, 1, 1924 * 4);
  ASSERT_TRUE(window->Present(first.View()));
  EXPECT_EQ(test::CountDifferences(first, ReadPixels(*window), 1920 * 4), 0);

  test::FramePattern second(1920, 1080, 2, 1920 * 4);
  // Two rectangles far apart, the second clipped at the corner.
  const PixelRect changedRects[] = {{100, 200, 300, 40}, {1900, 1070, 50, 50}};
  ASSERT_TRUE(window->Present(second.View(), changedRects));
  const std::vector<std::uint8_t> shown = ReadPixels(*window);
  int wrong = 0;
  for (int y = 0; y < 1080; ++y) {
    for (int x = 0; x < 1920; ++x) {
      const bool changed = (x >= 100 && x < 400 && y >= 200 && y < 240) || (x >= 1900 && y >= 1070);
      const std::uint32_t expected = (changed ? second : first).PixelAt(x, y);
      const std::uint8_t* pixel = shown.data() + static_cast<std::size_t>(y * 1920 + x) * 4;
      const std::uint32_t rgb =
          std::uint32_t{pixel[2]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[0];
      if (rgb != expected) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(X11WindowTest, AnImageWindowHasItsTitleAndSizeAndReportsTheCloseButton) {
  std::unique_ptr<Window> window =
      Open(WindowKind::kImage, {320, 240, 50, 60}, "Eye Image Monitor");
  ASSERT_NE(window, nullptr);
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(display_, window->Id(), &name));
  EXPECT_STREQ(name, "Eye Image Monitor");
  XFree(name);
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(display_, window->Id(), &attributes));
  EXPECT_EQ(attributes.width, 320);
  EXPECT_EQ(attributes.height, 240);
  EXPECT_FALSE(attributes.override_redirect);
  EXPECT_FALSE(window->Pump(0));

  SendCloseRequest(window->Id());
  EXPECT_TRUE(Eventually([&] { return window->Pump(50); }));
  EXPECT_FALSE(window->Pump(0));
}

TEST_F(X11WindowTest, TheDisplaysSeamReportsTheTwoXvfbMonitors) {
  if (getenv("TIRAVO_TEST_XVFB") == nullptr) {
    GTEST_SKIP() << "the monitors are known only on the Xvfb of scripts/with-xvfb";
  }
  std::optional<DisplayList> displays = ReadX11Displays();
  ASSERT_TRUE(displays.has_value());
  EXPECT_EQ(displays->primary.width, 1920);
  EXPECT_EQ(displays->primary.height, 1080);
  EXPECT_EQ(displays->primary.x, 0);
  EXPECT_EQ(displays->primary.y, 0);
  EXPECT_EQ(displays->secondary.width, 1280);
  EXPECT_EQ(displays->secondary.height, 1024);
  EXPECT_EQ(displays->secondary.x, 1920);
  EXPECT_EQ(displays->secondary.y, 0);
}

// A window destroyed by another client (the test's): the window reports
// itself lost at once, at every later pump, and a picture presented into it
// (a request the server refuses) ends nothing; an error on the caller's own
// connection still reaches the caller's handler (the test's, installed
// before the library's).
TEST_F(X11WindowTest, AWindowDestroyedByAnotherClientIsLostAndItsErrorsStayInTheLibrary) {
  for (WindowKind kind : {WindowKind::kTarget, WindowKind::kImage}) {
    std::unique_ptr<Window> window = Open(kind, {320, 240, 0, 0}, "Lost Window");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Pump(0));
    XDestroyWindow(display_, window->Id());
    XSync(display_, False);
    EXPECT_TRUE(Eventually([&] { return window->Pump(50); })) << "noticed as a close";
    EXPECT_TRUE(window->Pump(0)) << "and again at the next pump";
    test::FramePattern picture(320, 240, 1, 320 * 4);
    window->Present(picture.View());
    EXPECT_TRUE(window->Pump(0));
  }

  const int seenBefore = test::TestConnectionErrors::seenOnTestDisplay;
  XMapWindow(display_, 0x7fffffff);  // no such window
  XSync(display_, False);
  EXPECT_EQ(test::TestConnectionErrors::seenOnTestDisplay, seenBefore + 1);
}

// A window whose connection the server ends (XKillClient, as xkill does):
// the window reports itself lost, and nothing ends the process.
TEST_F(X11WindowTest, AWindowWhoseClientIsKilledIsLost) {
  std::unique_ptr<Window> window = Open(WindowKind::kTarget, {320, 240, 0, 0}, "Killed Window");
  ASSERT_NE(window, nullptr);
  XKillClient(display_, window->Id());
  XSync(display_, False);
  EXPECT_TRUE(Eventually([&] { return window->Pump(50); })) << "noticed as a close";
  test::FramePattern picture(320, 240, 1, 320 * 4);
  window->Present(picture.View());
  EXPECT_TRUE(window->Pump(0));
  window.reset();

  std::unique_ptr<Window> next = Open(WindowKind::kTarget, {320, 240, 0, 0}, "Next Window");
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->Pump(0)) << "a new connection serves the next window";
}

}  // namespace
}  // namespace tiravo::platform
#endif
