// The eye image monitor on the headless window backend, connected to the
// simulator's eye camera: the window waits for the first picture header,
// a second show while it waits starts nothing more, and a closed window
// opens again.
#include "imaging/eye_image_monitor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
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

std::vector<headless::WindowSnapshot> EyeMonitorWindows() {
  return test::WindowsTitled("Eye Image Monitor");
}

// The tests' bounded poll, with this file's limit.
bool Eventually(const std::function<bool()>& done) { return test::Eventually(done, 5s, 5ms); }

class EyeImageMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TIRAVO_DISPLAY", "headless", 1);
    simulator_ = test::ConnectToNewSimulator({}, test::FreeUdpPort());
    ASSERT_NE(simulator_, nullptr);
  }
  void TearDown() override {
    tr_Disconnect();
    if (simulator_) simulator_->stop();
  }

  std::unique_ptr<sim::Simulator> simulator_;
};

TEST_F(EyeImageMonitorTest, TheWindowWaitsForTheFirstHeaderAndOpensOnce) {
  simulator_->setSilent(true);  // no picture header yet
  ASSERT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS);
  ASSERT_TRUE(simulator_->waitForCommand("ET_SIM", 2s));
  EXPECT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(EyeMonitorWindows().empty()) << "no window before the first header";

  simulator_->setSilent(false);
  ASSERT_TRUE(Eventually([] {
    const auto windows = EyeMonitorWindows();
    return !windows.empty() && windows[0].presentCount > 0;
  }));
  const auto windows = EyeMonitorWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].area.width, 320);
  EXPECT_EQ(windows[0].area.height, 240);
  // Grey: blue, green and red alike.
  const std::uint32_t pixel = windows[0].PixelAt(10, 10);
  EXPECT_EQ(pixel & 0xFF, (pixel >> 8) & 0xFF);
  EXPECT_EQ(pixel & 0xFF, (pixel >> 16) & 0xFF);
  EXPECT_GT(pixel & 0xFF, 100u) << "skin";
}

TEST_F(EyeImageMonitorTest, AClosedWindowOpensAgain) {
  ASSERT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] { return EyeMonitorWindows().size() == 1; }));
  const std::uint64_t first = EyeMonitorWindows()[0].id;
  ASSERT_TRUE(headless::RequestClose(first));
  ASSERT_TRUE(Eventually([] { return EyeMonitorWindows().empty(); }));
  ASSERT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] { return EyeMonitorWindows().size() == 1; }));
  EXPECT_NE(EyeMonitorWindows()[0].id, first);
  tr_Disconnect();
  EXPECT_TRUE(Eventually([] { return EyeMonitorWindows().empty(); }))
      << "the window closes with the connection";
}

TEST_F(EyeImageMonitorTest, APictureOfANewSizeShowsAtTheTopLeft) {
  ASSERT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] {
    const auto windows = EyeMonitorWindows();
    return windows.size() == 1 && windows[0].presentCount > 0;
  }));
  simulator_->configure([](auto& s) {
    s.eyeImageWidth = 160;
    s.eyeImageHeight = 120;
  });
  // The window keeps its size; the smaller picture fills its top left.
  ASSERT_TRUE(Eventually([] {
    const auto windows = EyeMonitorWindows();
    return windows.size() == 1 && windows[0].PixelAt(300, 200) == 0;
  }));
  const headless::WindowSnapshot window = EyeMonitorWindows()[0];
  EXPECT_EQ(window.area.width, 320);
  EXPECT_EQ(window.area.height, 240);
  EXPECT_GT(window.PixelAt(10, 10) & 0xFF, 100u) << "skin";
  EXPECT_EQ(window.PixelAt(170, 10), 0u);
  EXPECT_EQ(window.PixelAt(10, 130), 0u);
}

}  // namespace
}  // namespace tiravo
