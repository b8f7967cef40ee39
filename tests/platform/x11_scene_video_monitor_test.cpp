// The scene image monitor on X11: tr_ShowSceneVideoMonitor against the
// simulator's NOX glasses opens a captioned window of the frame's size that
// shows the camera's scene with the blue gaze disc at the newest gaze
// point. Skipped without a display server.
#ifdef TIRAVO_TEST_X11
// clang-format off
#include "x11_display.h"
#include "TiravoAPI.h"
#include "blue_disc.h"
#include "connected_simulator.h"
#include "picture_png.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"
// clang-format on

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tiravo {
namespace {

using namespace std::chrono_literals;

class X11SceneVideoMonitorTest : public test::X11SimulatorTest {};

TEST_F(X11SceneVideoMonitorTest, ShowsTheSceneWithTheGazeDisc) {
  sim::SimulatorConfig config;
  config.device = sim::DeviceKind::Nox;
  simulator_ = test::ConnectToNewSimulator(config, test::FreeUdpPort());
  ASSERT_NE(simulator_, nullptr);
  simulator_->setGazePath({{10s, 400.0, 300.0}});
  ASSERT_EQ(tr_ShowSceneVideoMonitor(), RC_SUCCESS);
  std::optional<::Window> window;
  ASSERT_TRUE(Eventually([&] {
    window = FindWindowNamed("Scene Image Monitor");
    return window.has_value();
  }));
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(display_, *window, &attributes), 0);
  EXPECT_EQ(attributes.width, 1280);
  EXPECT_EQ(attributes.height, 960);

  std::vector<std::uint8_t> bgrx;
  test::BlueDisc disc;
  const bool shown = Eventually([&] {
    bgrx = ReadPixels(*window, 0, 0, 1280, 960);
    disc = test::FindBlueDisc(bgrx, 1280, 960);
    return disc.count > 600;
  });
  GazeSampleStruct sample{};
  ASSERT_EQ(tr_GetSample(&sample), RC_SUCCESS);
  const std::vector<std::uint8_t> rgba = ReadRgba(*window, 1280, 960);
  std::filesystem::create_directories("pictures");
  test::WritePng("pictures/scene_video_monitor.png", 1280, 960, rgba);
  ASSERT_TRUE(shown) << "the window shows the gaze disc";
  EXPECT_NEAR(disc.x, sample.leftEye.gazeX, 15.0);
  EXPECT_NEAR(disc.y, sample.leftEye.gazeY, 15.0);

  tr_Disconnect();
  EXPECT_TRUE(Eventually([&] { return !FindWindowNamed("Scene Image Monitor"); }))
      << "the window closes with the connection";
}

}  // namespace
}  // namespace tiravo
#endif  // TIRAVO_TEST_X11
