// The scene image monitor on the headless window backend, connected to the
// simulator's scene camera: the window takes the frame's size from the
// first header and shows the scene, NOX frames with the gaze disc at the
// newest gaze point, ORM frames without one; a second show while it is
// open starts nothing more.
#include "imaging/scene_video_monitor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "TiravoAPI.h"
#include "blue_disc.h"
#include "connected_simulator.h"
#include "eventually.h"
#include "image_stream_fixture.h"
#include "platform/headless_windows.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;
namespace headless = platform::headless;

std::vector<headless::WindowSnapshot> SceneMonitorWindows() {
  return test::WindowsTitled("Scene Image Monitor");
}

class SceneVideoMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TIRAVO_DISPLAY", "headless", 1); }
  void TearDown() override {
    tr_Disconnect();
    if (simulator_) simulator_->stop();
  }

  void ConnectTo(sim::DeviceKind kind) {
    sim::SimulatorConfig config;
    config.device = kind;
    // The gaze holds still inside the frame.
    config.gazeNoisePixels = 0;
    simulator_ = test::ConnectToNewSimulator(config, test::FreeUdpPort());
    ASSERT_NE(simulator_, nullptr);
    simulator_->setGazePath({{10s, 400.0, 300.0}});
  }

  // Waits until the one window has shown a few frames.
  headless::WindowSnapshot ShownWindow() {
    EXPECT_TRUE(test::Eventually(
        [] {
          const auto windows = SceneMonitorWindows();
          return windows.size() == 1 && windows[0].presentCount > 3;
        },
        10s, 5ms));
    const auto windows = SceneMonitorWindows();
    return windows.empty() ? headless::WindowSnapshot{} : windows[0];
  }

  std::unique_ptr<sim::Simulator> simulator_;
};

TEST_F(SceneVideoMonitorTest, NoxFramesShowTheGazeDiscAtTheNewestGazePoint) {
  ConnectTo(sim::DeviceKind::Nox);
  ASSERT_EQ(tr_ShowSceneVideoMonitor(), RC_SUCCESS);
  EXPECT_EQ(tr_ShowSceneVideoMonitor(), RC_SUCCESS) << "a second call while it opens";
  const headless::WindowSnapshot window = ShownWindow();
  ASSERT_EQ(SceneMonitorWindows().size(), 1u);
  EXPECT_EQ(window.area.width, 1280);
  EXPECT_EQ(window.area.height, 960);
  GazeSampleStruct sample{};
  ASSERT_EQ(tr_GetSample(&sample), RC_SUCCESS);
  ASSERT_GT(sample.leftEye.gazeX, 15.0);
  const test::BlueDisc disc = test::FindBlueDisc(window.pixels, 1280, 960);
  // A disc of radius 15: about pi * 15^2 pixels.
  EXPECT_NEAR(disc.count, 707, 80);
  EXPECT_NEAR(disc.x, sample.leftEye.gazeX, 3.0);
  EXPECT_NEAR(disc.y, sample.leftEye.gazeY, 3.0);
}

TEST_F(SceneVideoMonitorTest, OrmFramesShowWithoutADisc) {
  ConnectTo(sim::DeviceKind::Orm);
  ASSERT_EQ(tr_ShowSceneVideoMonitor(), RC_SUCCESS);
  const headless::WindowSnapshot window = ShownWindow();
  EXPECT_EQ(window.area.width, 640);
  EXPECT_EQ(window.area.height, 480);
  EXPECT_EQ(test::FindBlueDisc(window.pixels, 640, 480).count, 0);
  int lit = 0;
  for (std::size_t i = 0; i < window.pixels.size(); i += 4) lit += window.pixels[i + 1] > 40;
  EXPECT_GT(lit, 640 * 480 / 4) << "the scene, not a black window";

  tr_Disconnect();
  EXPECT_TRUE(test::Eventually([] { return SceneMonitorWindows().empty(); }))
      << "the window closes with the connection";
}

}  // namespace
}  // namespace tiravo
