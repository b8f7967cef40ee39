// Scene video end to end: the library connected to the simulator's scene
// camera, ORM trackers (JPEG) and NOX glasses (H.264); frames through the
// callback and the getter, checked against the source picture the camera
// filmed; the stream's commands.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "picture_checks.h"
#include "simulator_fixture.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// A delivered frame: the filmed frame it is closest to, how close, and how
// close to the frame filmed before that one.
struct Delivery {
  std::chrono::steady_clock::time_point arrival;
  int width = 0;
  int height = 0;
  int number = -1;
  double own = 0.0;
  double previous = 0.0;
};

// The camera's source pictures (their samples) of every frame that may
// still be delivered, and the deliveries. A frame is handed out once, in
// order: the sources before the last delivered one are dropped, but every
// one after it is kept, however far the delivery falls behind the camera
// on a loaded machine, up to kMaxSources (10 s of frames) while no frame is
// delivered at all.
constexpr std::size_t kMaxSources = 250;
struct SceneLog {
  std::mutex lock;
  std::map<int, SourceSamples> sources;
  std::vector<Delivery> deliveries;
  int secondCalls = 0;

  void Filmed(const sim::SceneFrame& frame) {
    SourceSamples samples = SamplesOf(frame.source);
    std::lock_guard guard(lock);
    sources[frame.number] = std::move(samples);
    while (sources.size() > kMaxSources) sources.erase(sources.begin());
  }
};
SceneLog& Log() {
  static SceneLog log;
  return log;
}

void TR_API KeepFrame(ImageStruct image) {
  Delivery delivery{std::chrono::steady_clock::now(), image.imageWidth, image.imageHeight};
  SceneLog& log = Log();
  std::lock_guard guard(log.lock);
  const auto bytes = static_cast<std::size_t>(image.imageSize);
  for (const auto& [number, source] : log.sources) {
    if (image.imageBuffer == nullptr || source.size != bytes) continue;
    const double psnr = SampledPsnr(image.imageBuffer, source);
    if (psnr > delivery.own) {
      delivery.number = number;
      delivery.own = psnr;
    }
  }
  if (const auto before = log.sources.find(delivery.number - 1); before != log.sources.end()) {
    delivery.previous = SampledPsnr(image.imageBuffer, before->second);
  }
  // Frames before this one are not delivered any more.
  if (delivery.number >= 0)
    log.sources.erase(log.sources.begin(), log.sources.lower_bound(delivery.number));
  log.deliveries.push_back(delivery);
}

void TR_API CountSecond(ImageStruct) {
  std::lock_guard guard(Log().lock);
  ++Log().secondCalls;
}

std::vector<Delivery> Deliveries() {
  std::lock_guard guard(Log().lock);
  return Log().deliveries;
}

// Bounded generously: under a sanitizer the simulator draws a NOX frame in
// about half a second, and a loaded machine takes longer still, so only the
// arrival, never the speed, is tested here.
bool WaitForDeliveries(std::size_t count, std::chrono::milliseconds limit = 60s) {
  return Eventually([&] { return Deliveries().size() >= count; }, limit, 5ms);
}

class SceneVideoTest : public SimulatorTest, public ::testing::WithParamInterface<sim::DeviceKind> {
 protected:
  void SetUp() override {
    std::lock_guard guard(Log().lock);
    Log().sources.clear();
    Log().deliveries.clear();
    Log().secondCalls = 0;
  }
  void TearDown() override {
    tr_SetSceneVideoCallback(nullptr);
    SimulatorTest::TearDown();
  }

  void StartTracker(sim::DeviceKind kind, sim::ServerVersion version = {2, 11, 3}) {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.device = kind;
    config.version = version;
    StartSimulator(config);
    simulator().setSceneFrameObserver([](const sim::SceneFrame& frame) { Log().Filmed(frame); });
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  int Width() const { return GetParam() == sim::DeviceKind::Nox ? 1280 : 640; }
  int Height() const { return GetParam() == sim::DeviceKind::Nox ? 960 : 480; }
};

TEST_P(SceneVideoTest, EveryFrameArrivesInOrderAtOnceAndCloseToItsSource) {
  // Set before the connect, the callback adds no second start of the stream
  // (which would begin again from frame 0), so every delivery counts.
  tr_SetSceneVideoCallback(KeepFrame);
  StartTracker(GetParam());
  ASSERT_TRUE(simulator().waitForCommand("ET_SSV", 2s)) << "the connect starts the stream";
  ASSERT_TRUE(WaitForDeliveries(12));
  const std::vector<Delivery> deliveries = Deliveries();
  int last = -1;
  for (const Delivery& d : deliveries) {
    SCOPED_TRACE("frame " + std::to_string(d.number));
    EXPECT_EQ(d.width, Width());
    EXPECT_EQ(d.height, Height());
    EXPECT_GT(d.number, last) << "in order, each frame once";
    last = d.number;
    EXPECT_GT(d.own, 30.0);
    // No frame of delay: the picture is its own frame's, not the one before.
    if (d.previous > 0.0) {
      EXPECT_GT(d.own, d.previous + 1.0);
    }
  }

  ImageStruct image;
  ASSERT_EQ(tr_GetSceneVideo(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageWidth, Width());
  EXPECT_EQ(image.imageHeight, Height());
  EXPECT_EQ(image.imageSize, Width() * Height() * 3);
  EXPECT_NE(image.imageBuffer, nullptr);
}

TEST_P(SceneVideoTest, TimingTheCallbackFollowsTheCamerasRate) {
  StartTracker(GetParam());
  tr_SetSceneVideoCallback(KeepFrame);
  ASSERT_TRUE(WaitForDeliveries(1));
  for (int rate : {25, 10}) {
    simulator().setSceneVideoRate(rate);
    std::this_thread::sleep_for(300ms);
    const std::size_t before = Deliveries().size();
    std::this_thread::sleep_for(2s);
    const double got = static_cast<double>(Deliveries().size() - before) / 2.0;
    EXPECT_NEAR(got, rate, rate * 0.15) << "frames a second";
  }
}

TEST_P(SceneVideoTest, ASecondCallbackKeepsTheFirstAndRemovingStopsTheCalls) {
  StartTracker(GetParam());
  tr_SetSceneVideoCallback(KeepFrame);
  tr_SetSceneVideoCallback(CountSecond);
  ASSERT_TRUE(WaitForDeliveries(3));
  tr_SetSceneVideoCallback(nullptr);
  const std::size_t after = Deliveries().size();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Deliveries().size(), after);
  std::lock_guard guard(Log().lock);
  EXPECT_EQ(Log().secondCalls, 0);
}

TEST_P(SceneVideoTest, TheSwitchAndTheDisconnectStopTheStream) {
  StartTracker(GetParam());
  ASSERT_TRUE(simulator().waitForCommand("ET_SSV", 2s));
  simulator().clearReceived();
  ASSERT_EQ(tr_Log("DISABLE API FUNCTIONALITY: SCENEVIDEO_STREAMING"), RC_SUCCESS);
  EXPECT_TRUE(simulator().waitForCommand("ET_ESV", 2s));
  ASSERT_EQ(tr_Log("ENABLE API FUNCTIONALITY: SCENEVIDEO_STREAMING"), RC_SUCCESS);
  EXPECT_TRUE(simulator().waitForCommand("ET_SSV", 2s));
  tr_SetSceneVideoCallback(KeepFrame);
  ASSERT_TRUE(WaitForDeliveries(1));
  simulator().clearReceived();
  tr_Disconnect();
  EXPECT_TRUE(simulator().waitForCommand("ET_ESV", 2s));
  ImageStruct image;
  EXPECT_EQ(tr_GetSceneVideo(&image), RC_NOT_CONNECTED);
}

INSTANTIATE_TEST_SUITE_P(Trackers, SceneVideoTest,
                         ::testing::Values(sim::DeviceKind::Nox, sim::DeviceKind::Orm),
                         [](const auto& instance) {
                           return instance.param == sim::DeviceKind::Nox ? std::string("Nox")
                                                                         : std::string("Orm");
                         });

class SceneVideoDevicesTest : public SimulatorTest {};

TEST_F(SceneVideoDevicesTest, TrackersWithoutASceneCameraAndOldOrmServersAreRefused) {
  StartSimulator();  // a LYN tracker
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ImageStruct image;
  EXPECT_EQ(tr_GetSceneVideo(&image), RC_WRONG_DEVICE);
  EXPECT_EQ(tr_ShowSceneVideoMonitor(), RC_WRONG_DEVICE);
  EXPECT_FALSE(simulator().waitForCommand("ET_SSV", 100ms));
  tr_Disconnect();
  simulator().configure([](auto& s) {
    s.device = sim::DeviceKind::Orm;
    s.version = sim::ServerVersion{2, 0, 9};
  });
  ASSERT_EQ(Connect(), RC_SUCCESS);
  EXPECT_EQ(tr_GetSceneVideo(&image), RC_SERVER_VERSION_TOO_OLD);
  EXPECT_EQ(tr_ShowSceneVideoMonitor(), RC_SERVER_VERSION_TOO_OLD);
  tr_Disconnect();
  EXPECT_EQ(tr_ShowSceneVideoMonitor(), RC_NOT_CONNECTED);
}

TEST_F(SceneVideoDevicesTest, NoxGlassesAreNotAskedForEyePicturesThatWouldBreakTheirFrames) {
  sim::SimulatorConfig config = DefaultSimulatorConfig();
  config.device = sim::DeviceKind::Nox;
  StartSimulator(config);
  simulator().setSceneFrameObserver([](const sim::SceneFrame& frame) { Log().Filmed(frame); });
  ASSERT_EQ(Connect(), RC_SUCCESS);
  tr_SetEyeImageCallback(CountSecond);
  ASSERT_EQ(tr_Log("ENABLE API FUNCTIONALITY: EYEIMAGE_STREAMING"), RC_SUCCESS);
  tr_SetSceneVideoCallback(KeepFrame);
  ASSERT_TRUE(WaitForDeliveries(10));
  std::lock_guard guard(Log().lock);
  for (const Delivery& d : Log().deliveries) EXPECT_GT(d.own, 30.0);
  EXPECT_EQ(Log().secondCalls, 0);
  for (const std::string& command : CommandsReceived()) EXPECT_NE(command.rfind("ET_SIM", 0), 0u);
}

}  // namespace
}  // namespace tiravo::test
