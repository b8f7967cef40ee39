// The eye image monitor on X11: tr_ShowEyeImageMonitor against the
// simulator's eye camera opens a captioned window of the picture's size
// that shows the camera's grey picture. Skipped without a display server.
#ifdef TIRAVO_TEST_X11
// clang-format off
#include "x11_display.h"
#include "TiravoAPI.h"
#include "connected_simulator.h"
#include "imaging/eye_image_stream.h"
#include "picture_png.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"
#include <X11/Xutil.h>
// clang-format on

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tiravo {
namespace {

using namespace std::chrono_literals;

class X11EyeImageMonitorTest : public test::X11SimulatorTest {
 protected:
  void ConnectToSimulator() {
    simulator_ = test::ConnectToNewSimulator({}, test::FreeUdpPort());
    ASSERT_NE(simulator_, nullptr);
  }
};

// A grey picture of skin (mostly bright) with a small dark pupil in each
// half.
bool LooksLikeEyes(const std::vector<std::uint8_t>& rgba, int width, int height) {
  int darkLeft = 0, darkRight = 0, bright = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = rgba.data() + static_cast<std::size_t>(y * width + x) * 4;
      if (p[0] != p[1] || p[1] != p[2]) return false;
      if (p[0] < 40) ++(x < width / 2 ? darkLeft : darkRight);
      if (p[0] > 100) ++bright;
    }
  }
  const int pupilAtMost = width * height / 100;
  return darkLeft > 0 && darkRight > 0 && darkLeft < pupilAtMost && darkRight < pupilAtMost &&
         bright > width * height * 9 / 10;
}

TEST_F(X11EyeImageMonitorTest, ShowsTheCameraPictureInItsWindow) {
  ConnectToSimulator();
  ASSERT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS);
  EXPECT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS) << "a second call while it opens";
  std::optional<::Window> window;
  ASSERT_TRUE(Eventually([&] {
    window = FindWindowNamed("Eye Image Monitor");
    return window.has_value();
  }));
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(display_, *window, &attributes), 0);
  EXPECT_EQ(attributes.width, 320);
  EXPECT_EQ(attributes.height, 240);
  std::vector<std::uint8_t> rgba;
  const bool eyes = Eventually([&] {
    rgba = ReadRgba(*window, 320, 240);
    return LooksLikeEyes(rgba, 320, 240);
  });
  std::filesystem::create_directories("pictures");
  test::WritePng("pictures/eye_image_monitor.png", 320, 240, rgba);
  EXPECT_TRUE(eyes) << "the window shows the grey picture of both eyes";

  tr_Disconnect();
  EXPECT_TRUE(Eventually([&] { return !FindWindowNamed("Eye Image Monitor"); }))
      << "the window closes with the connection";
}

// The monitor's window destroyed by another X client (the test's) while
// pictures arrive: the monitor closes at once, the pictures that follow end
// nothing, and the next tr_ShowEyeImageMonitor opens a new window.
TEST_F(X11EyeImageMonitorTest, AWindowDestroyedByAnotherClientClosesTheMonitor) {
  ConnectToSimulator();
  ASSERT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS);
  std::optional<::Window> window;
  ASSERT_TRUE(Eventually([&] { return (window = FindWindowNamed("Eye Image Monitor")).has_value(); }));
  XDestroyWindow(display_, *window);
  XSync(display_, False);
  EXPECT_TRUE(Eventually([] { return !EyeImageWindow().isOpen(); })) << "the monitor closed";

  ASSERT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS);
  EXPECT_TRUE(Eventually([&] { return FindWindowNamed("Eye Image Monitor").has_value(); }))
      << "a new window";
}

}  // namespace
}  // namespace tiravo
#endif  // TIRAVO_TEST_X11
