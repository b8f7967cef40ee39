// tr_ShowTrackingMonitor on a real X server: the "Tracking Monitor" window
// opens with the picture of the simulated eyes. The window's pixels are
// saved as pictures/tracking_monitor_x11.png for a person to look at.
// Skipped without a display server.
#if __has_include(<X11/Xlib.h>)
// clang-format off
#include "../platform/x11_display.h"
#include <X11/Xutil.h>
// clang-format on

#include <filesystem>
#include <optional>
#include <vector>

#include "../integration/simulator_fixture.h"
#include "TiravoAPI.h"
#include "picture_png.h"
#include "udp_peer.h"

namespace tiravo::test {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 240;

class TrackingMonitorX11Test : public X11SimulatorTest {};

bool IsWhite(const std::vector<std::uint8_t>& rgba, int x, int y) {
  if (rgba.size() < static_cast<std::size_t>(kWidth * kHeight * 4)) return false;
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
  return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

TEST_F(TrackingMonitorX11Test, ShowTrackingMonitorOpensItsWindowWithTheEyes) {
  const int libraryPort = FreeUdpPort();
  sim::SimulatorConfig config = DefaultSimulatorConfig();
  config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(libraryPort)};
  config.gazeError = sim::GazeError::none();
  simulator_ = StartSimulatorBeside(config, libraryPort);
  simulator_->setGazePath({{std::chrono::minutes(5), 960.0, 540.0, true}});
  // To the user's left and close: the eyes sit left of the centre, large,
  // with the "move back" arrow below them.
  simulator_->configure([](auto& s) { s.headPosition = sim::HeadPosition{-30.0, 0.0, 590.0}; });
  tr_SetConnectionTimeout(5);
  ASSERT_EQ(tr_Connect("127.0.0.1", simulator_->listenPort(), "127.0.0.1", libraryPort),
            RC_SUCCESS);
  ASSERT_EQ(tr_ShowTrackingMonitor(), RC_SUCCESS);

  std::optional<::Window> window;
  ASSERT_TRUE(
      Eventually([&] { return (window = FindWindowNamed("Tracking Monitor")).has_value(); }));
  XWindowAttributes attributes{};
  ASSERT_TRUE(Eventually([&] {
    return XGetWindowAttributes(display_, *window, &attributes) &&
           attributes.map_state == IsViewable;
  }));
  EXPECT_EQ(attributes.width, kWidth);
  EXPECT_EQ(attributes.height, kHeight);
  // Pupils centred at camera x 772, mirrored 508: picture column 119,
  // ellipses 36 columns to either side.
  std::vector<std::uint8_t> shot;
  EXPECT_TRUE(Eventually([&] {
    shot = ReadRgba(*window, kWidth, kHeight);
    return IsWhite(shot, 119 - 36, 120) && IsWhite(shot, 119 + 36, 120);
  }));
  std::filesystem::create_directories("pictures");
  WritePng("pictures/tracking_monitor_x11.png", kWidth, kHeight, shot);
}

}  // namespace
}  // namespace tiravo::test
#endif
