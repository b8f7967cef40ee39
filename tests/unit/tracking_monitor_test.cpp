// The tracking monitor through the public API against the simulator, on the
// headless window backend: the picture follows the simulated head, reaches
// the callback and the "Tracking Monitor" window, and the exports check
// connection, device and record.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../integration/gaze_fixture.h"
#include "../integration/simulator_fixture.h"
#include "TiravoAPI.h"
#include "imaging/caller_pictures.h"
#include "imaging/imaging_module.h"
#include "platform/headless_windows.h"
#include "state/library_state.h"

namespace tiravo::test {
namespace {

namespace headless = platform::headless;

constexpr int kWidth = 300;
constexpr int kHeight = 240;

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

Rgb PixelOf(const ImageStruct& image, int x, int y) {
  const unsigned char* p = image.imageBuffer + (static_cast<std::size_t>(y) * kWidth + x) * 3;
  return {p[2], p[1], p[0]};
}

// The box around the white (found) eyes: columns [left, right), rows [top, bottom).
struct EyeBox {
  int left = kWidth, top = kHeight, right = 0, bottom = 0;
  double CentreX() const { return (left + right) / 2.0; }
  double CentreY() const { return (top + bottom) / 2.0; }
  int Width() const { return right - left; }
};

std::optional<EyeBox> WhiteEyes(const ImageStruct& image) {
  if (image.imageBuffer == nullptr || image.imageSize != kWidth * kHeight * 3) return std::nullopt;
  EyeBox box;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!(PixelOf(image, x, y) == Rgb{255, 255, 255})) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  if (box.right == 0) return std::nullopt;
  return box;
}

std::vector<headless::WindowSnapshot> ImageWindows() {
  std::vector<headless::WindowSnapshot> windows;
  for (headless::WindowSnapshot& window : headless::LiveWindows()) {
    if (window.kind == platform::WindowKind::kImage) windows.push_back(std::move(window));
  }
  return windows;
}

class TrackingMonitor : public SimulatorTest {
 protected:
  void SetUp() override { setenv("TIRAVO_DISPLAY", "headless", 1); }

  void TearDown() override {
    tr_SetTrackingMonitorCallback(nullptr);
    SimulatorTest::TearDown();
    tr_GetTrackingMonitor(&image_);            // not connected: the buffer stays
    ReleaseCallerPicture(image_.imageBuffer);  // the library's buffer
    image_.imageBuffer = nullptr;
  }

  // A LYN USB tracker whose user looks at the screen's centre with the
  // head held at `head`, connected.
  void ConnectLyn(sim::HeadPosition head = {}, sim::DeviceKind device = sim::DeviceKind::Lyn) {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.device = device;
    config.gazeError = sim::GazeError::none();
    StartSimulator(config);
    simulator().setGazePath({{std::chrono::minutes(5), 960.0, 540.0, true}});
    simulator().configure([&](auto& s) { s.headPosition = head; });
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  // Polls the picture until `matches` holds for it; false after 3 s.
  template <class Matches>
  bool PictureBecomes(Matches matches) {
    return Eventually([&] {
      return tr_GetTrackingMonitor(&image_) == RC_SUCCESS && image_.imageWidth == kWidth &&
             image_.imageHeight == kHeight && matches(image_);
    });
  }

  ImageStruct image_{};
};

// Near the centre of the picture's ellipses, which stand at the pupils'
// centre mirrored into the picture (the user's right on the right).
bool EyesCentredAt(const ImageStruct& image, double x, double y) {
  const std::optional<EyeBox> eyes = WhiteEyes(image);
  return eyes && std::abs(eyes->CentreX() - x) <= 1.5 && std::abs(eyes->CentreY() - y) <= 1.5;
}

TEST_F(TrackingMonitor, EyesFollowTheSimulatedHead) {
  ConnectLyn({0.0, 0.0, 650.0});
  // Pupils at camera x 766 and 514 mirror to a centre of 640: picture 150.
  ASSERT_TRUE(PictureBecomes([](const ImageStruct& i) { return EyesCentredAt(i, 150, 120); }));
  const int nearWidth = WhiteEyes(image_)->Width();
  EXPECT_EQ(PixelOf(image_, 150 - 31, 120), (Rgb{255, 255, 255}));  // left eye, on the left

  // 60 mm to the user's right: camera centre 400, mirrored 880, picture 206.25.
  simulator().configure([](auto& s) { s.headPosition = sim::HeadPosition{60.0, 0.0, 650.0}; });
  EXPECT_TRUE(PictureBecomes([](const ImageStruct& i) { return EyesCentredAt(i, 206.25, 120); }));
  // 40 mm down: camera y 672, picture 157.5.
  simulator().configure([](auto& s) { s.headPosition = sim::HeadPosition{0.0, 40.0, 650.0}; });
  EXPECT_TRUE(PictureBecomes([](const ImageStruct& i) { return EyesCentredAt(i, 150, 157.5); }));
  // Further away: smaller eyes at the same place.
  simulator().configure([](auto& s) { s.headPosition = sim::HeadPosition{0.0, 0.0, 720.0}; });
  EXPECT_TRUE(PictureBecomes([&](const ImageStruct& i) {
    return EyesCentredAt(i, 150, 120) && WhiteEyes(i)->Width() < nearWidth;
  }));
  // 100 mm to the user's left: mirrored centre 240, in the left warning
  // zone, so the arrow points right, green = trunc(240 - 320) & 0xFF = 176.
  simulator().configure([](auto& s) { s.headPosition = sim::HeadPosition{-100.0, 0.0, 650.0}; });
  EXPECT_TRUE(PictureBecomes([](const ImageStruct& i) {
    return PixelOf(i, 21, 120) == Rgb{255, 176, 0};
  }));
}

std::atomic<int> firstCalls{0};
std::atomic<int> secondCalls{0};
std::atomic<bool> wrongPicture{false};

void CheckPicture(const ImageStruct& image) {
  if (image.imageWidth != kWidth || image.imageHeight != kHeight ||
      image.imageSize != kWidth * kHeight * 3 || !WhiteEyes(image)) {
    wrongPicture = true;
  }
}

void TR_API FirstCallback(ImageStruct image) {
  CheckPicture(image);
  ++firstCalls;
}

void TR_API SecondCallback(ImageStruct image) {
  CheckPicture(image);
  ++secondCalls;
}

TEST_F(TrackingMonitor, CallbackGetsEachPictureAndASecondOneWaitsForTheFirstsRemoval) {
  firstCalls = 0;
  secondCalls = 0;
  wrongPicture = false;
  ConnectLyn();
  tr_SetTrackingMonitorCallback(FirstCallback);
  EXPECT_EQ(State().switches.trackingMonitorCalculation, 1);
  ASSERT_TRUE(Eventually([] { return firstCalls >= 3; }));
  tr_SetTrackingMonitorCallback(SecondCallback);  // ignored while the first is set
  const int before = firstCalls;
  ASSERT_TRUE(Eventually([&] { return firstCalls >= before + 3; }));
  EXPECT_EQ(secondCalls, 0);

  tr_SetTrackingMonitorCallback(nullptr);
  const int removedAt = firstCalls;
  tr_SetTrackingMonitorCallback(SecondCallback);
  ASSERT_TRUE(Eventually([] { return secondCalls >= 3; }));
  EXPECT_EQ(firstCalls, removedAt);
  EXPECT_FALSE(wrongPicture);

  EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_EQ(State().switches.trackingMonitorCalculation, 0);
  const int atDisconnect = secondCalls;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(secondCalls, atDisconnect);
}

std::atomic<int> scriptedPictures{0};
std::atomic<int> scriptedCentreX{-1};

void TR_API CountScriptedPicture(ImageStruct image) {
  const std::optional<EyeBox> eyes = WhiteEyes(image);
  scriptedCentreX = eyes ? static_cast<int>(eyes->CentreX()) : -1;
  ++scriptedPictures;
}

class TrackingMonitorScripted : public ScriptedGazePeer {
 protected:
  void TearDown() override {
    tr_SetTrackingMonitorCallback(nullptr);
    ScriptedGazePeer::TearDown();
  }
};

// A LYN sample with both eyes' pupils at camera x `leftX` and `rightX`, y 512,
// 650 mm away.
std::string LynSample(long long time, int leftX, int rightX) {
  return "ET_SPL " + std::to_string(time) + " b 960 960 540 540 4 4 4 4 -30 30 0 0 650 650 " +
         std::to_string(leftX) + " " + std::to_string(rightX) + " 512 512 3.5 3.5 3";
}

TEST_F(TrackingMonitorScripted, EachSampleDueForAPictureReachesTheCallback) {
  scriptedPictures = 0;
  scriptedCentreX = -1;
  ConnectScripted(sim::DeviceKind::Lyn);
  tr_SetTrackingMonitorCallback(CountScriptedPicture);
  long long time = 1'000'000;
  for (int picture = 1; picture <= 8; ++picture) {
    // 50 ms of sample time apart: each is due; the centre moves 10 camera
    // pixels to the right in the mirrored picture each time.
    time += 50'000;
    const int centre = 640 + 10 * picture;
    Send(LynSample(time, 1280 - centre + 50, 1280 - centre - 50));
    ASSERT_TRUE(Eventually([&] { return scriptedPictures == picture; })) << "picture " << picture;
    EXPECT_NEAR(scriptedCentreX, centre * 300.0 / 1280, 1.0);
  }
  // 30 ms later: no new picture.
  Send(LynSample(time + 30'000, 700, 600));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(scriptedPictures, 8);
}

TEST_F(TrackingMonitor, WindowShowsThePictureOnceAndAgainAfterItWasClosed) {
  ConnectLyn();
  ASSERT_EQ(tr_ShowTrackingMonitor(), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] {
    const auto windows = ImageWindows();
    return windows.size() == 1 && windows[0].PixelAt(150 - 31, 120) == 0xFFFFFF;
  }));
  const headless::WindowSnapshot first = ImageWindows()[0];
  EXPECT_EQ(first.title, "Tracking Monitor");
  EXPECT_EQ(first.area.x, 0);
  EXPECT_EQ(first.area.y, 0);
  EXPECT_EQ(first.area.width, kWidth);
  EXPECT_EQ(first.area.height, kHeight);

  EXPECT_EQ(tr_ShowTrackingMonitor(), RC_SUCCESS);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(ImageWindows().size(), 1u);

  // Closing the window leaves the computation on; showing it again opens a new one.
  ASSERT_TRUE(headless::RequestClose(first.id));
  ASSERT_TRUE(Eventually([] { return ImageWindows().empty(); }));
  EXPECT_EQ(State().switches.trackingMonitorCalculation, 1);
  ASSERT_EQ(tr_ShowTrackingMonitor(), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] { return ImageWindows().size() == 1; }));
  EXPECT_NE(ImageWindows()[0].id, first.id);

  // A disconnect closes it and ends its thread.
  EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_TRUE(ImageWindows().empty());
  EXPECT_FALSE(Module<ImagingModule>().trackingMonitorThread.Running());
}

TEST_F(TrackingMonitor, ExportsNeedAConnectionALynTrackerAndARecord) {
  EXPECT_EQ(tr_GetTrackingMonitor(&image_), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_ShowTrackingMonitor(), RC_NOT_CONNECTED);
  ConnectLyn({}, sim::DeviceKind::Quova);
  EXPECT_EQ(tr_GetTrackingMonitor(&image_), RC_WRONG_DEVICE);
  EXPECT_EQ(tr_ShowTrackingMonitor(), RC_WRONG_DEVICE);
  EXPECT_EQ(image_.imageBuffer, nullptr);
  tr_Disconnect();
  simulator().stop();

  ConnectLyn({}, sim::DeviceKind::LynOem);
  EXPECT_EQ(tr_GetTrackingMonitor(nullptr), RC_WRONG_PARAMETER);
  // Each call replaces the record's buffer by a new one of the picture.
  ASSERT_EQ(tr_GetTrackingMonitor(&image_), RC_SUCCESS);
  EXPECT_EQ(image_.imageSize, kWidth * kHeight * 3);
  ASSERT_NE(image_.imageBuffer, nullptr);
  ASSERT_EQ(tr_GetTrackingMonitor(&image_), RC_SUCCESS);
  EXPECT_NE(image_.imageBuffer, nullptr);
}

}  // namespace
}  // namespace tiravo::test
