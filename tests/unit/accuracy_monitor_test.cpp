// The accuracy monitor through the public API against a scripted tracker,
// on the headless window backend: the picture drawn at the end of every
// validation, handed out by tr_GetAccuracyImage, and its window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../integration/scripted_tracker.h"
#include "TiravoAPI.h"
#include "calibration_setup.h"
#include "drawing/accuracy_picture.h"
#include "imaging/imaging_module.h"
#include "platform/headless_windows.h"
#include "state/library_state.h"

namespace tiravo::test {
namespace {

namespace headless = platform::headless;

// The default 2 x 2 grid with margin 25 on a 1366 x 768 area.
const std::vector<CalibPointStruct> kGrid = {
    {1, 341, 192}, {2, 1024, 192}, {3, 341, 576}, {4, 1024, 576}};

struct Gaze {
  double leftX, leftY, rightX, rightY;
};

std::vector<headless::WindowSnapshot> ImageWindows() {
  std::vector<headless::WindowSnapshot> windows;
  for (headless::WindowSnapshot& window : headless::LiveWindows()) {
    if (window.kind == platform::WindowKind::kImage) windows.push_back(std::move(window));
  }
  return windows;
}

class AccuracyMonitor : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TIRAVO_DISPLAY", "headless", 1); }

  // Connected to a LYN tracker tracking the eyes `eyes` names, calibrated on
  // a 1366 x 768 area.
  void ConnectCalibrated(const char* eyes = "ET_BIN BINOCULAR") {
    tracker_ = std::make_unique<ScriptedTracker>("LYN USB", "2.11.3");
    tracker_->Answer("ET_BIN", {eyes});
    tracker_->Answer("ET_CAL 5", {"ET_CAL"});
    ASSERT_EQ(tracker_->Connect(), RC_SUCCESS);
    ASSERT_EQ(tr_SetResolution(1366, 768), RC_SUCCESS);
    CalibrationSetupStruct setup = CalibrationSetupOf(5, 0);
    ASSERT_EQ(tr_SetupCalibration(&setup), RC_SUCCESS);
    ASSERT_EQ(tr_Calibrate(), RC_SUCCESS);
    tracker_->Send("ET_FIN");
    ASSERT_TRUE(Eventually([] {
      CalibPointStruct point;
      return tr_GetCurrentCalibrationPoint(&point) == RC_NO_VALID_DATA;
    }));
  }

  // Answers grid point i with replies[i], validates and waits (bounded) for
  // the end; `gaze` is what the picture should then show.
  void ValidateReplying(const std::vector<std::string>& replies, std::vector<Gaze> gaze) {
    for (std::size_t i = 0; i < kGrid.size(); ++i) {
      tracker_->Answer(
          "ET_VLX " + std::to_string(kGrid[i].positionX) + " " + std::to_string(kGrid[i].positionY),
          {replies[i]});
    }
    const std::size_t mark = tracker_->Mark();
    ASSERT_EQ(tr_Validate(), RC_SUCCESS);
    // The picture is drawn before the validation counts as ended.
    AccuracyResultStruct accuracy{};
    ASSERT_TRUE(Eventually([&] {
      return tracker_->CommandsSince(mark).size() >= kGrid.size() + 1 &&
             tr_GetAccuracy(&accuracy, 0) == RC_SUCCESS;
    }));
    lastGaze_ = std::move(gaze);
  }

  // Answers each grid point with the gaze of both eyes and validates.
  void ValidateWith(const std::vector<Gaze>& gaze) {
    std::vector<std::string> replies;
    for (const Gaze& g : gaze) {
      replies.push_back("ET_VLX " + std::to_string(g.leftX) + " " + std::to_string(g.leftY) +
                        " 1.0 2.0 " + std::to_string(g.rightX) + " " + std::to_string(g.rightY) +
                        " 3.0 4.0");
    }
    ValidateReplying(replies, gaze);
  }

  // The picture the drawing module gives for the last validation.
  AccuracyMonitorPicture Expected(int trackedEye = EyeModeSetting::kBoth) const {
    AccuracyScene scene;
    scene.areaWidth = 1366;
    scene.areaHeight = 768;
    scene.targetSize = 20;
    scene.foregroundBrightness = 250;
    scene.backgroundBrightness = 230;
    scene.trackedEye = trackedEye;
    scene.points = kGrid;
    for (const Gaze& g : lastGaze_) scene.gaze.push_back({g.leftX, g.leftY, g.rightX, g.rightY});
    AccuracyMonitorPicture picture;
    EXPECT_TRUE(picture.DrawAccuracyMonitor(scene));
    return picture;
  }

  std::unique_ptr<ScriptedTracker> tracker_;
  std::vector<Gaze> lastGaze_;
};

const std::vector<Gaze> kFirstGaze = {
    {350, 200, 900, 700}, {1000, 180, 900, 700}, {330, 590, 900, 700}, {1030, 560, 900, 700}};
const std::vector<Gaze> kSecondGaze = {
    {600, 400, 100, 100}, {700, 300, 100, 100}, {650, 500, 100, 100}, {800, 450, 100, 100}};

TEST_F(AccuracyMonitor, ImageIsTheValidationsPictureAtOneAddressUntilTheNextValidation) {
  ConnectCalibrated();
  ImageStruct image{};
  EXPECT_EQ(tr_GetAccuracyImage(&image), RC_NOT_VALIDATED);
  EXPECT_EQ(tr_ShowAccuracyMonitor(), RC_NOT_VALIDATED);
  EXPECT_EQ(image.imageBuffer, nullptr);
  EXPECT_TRUE(ImageWindows().empty());
  EXPECT_EQ(tr_GetAccuracyImage(nullptr), RC_NOT_VALIDATED);

  ValidateWith(kFirstGaze);
  ASSERT_EQ(tr_GetAccuracyImage(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageWidth, 1368);
  EXPECT_EQ(image.imageHeight, 768);
  EXPECT_EQ(image.imageSize, 3151872);
  ASSERT_NE(image.imageBuffer, nullptr);
  AccuracyMonitorPicture expected = Expected();
  ASSERT_EQ(expected.ByteSize(), image.imageSize);
  EXPECT_EQ(std::memcmp(image.imageBuffer, expected.CallerCopy().Bytes(), 3151872), 0);
  // Spot checks of the layout: background grey in a corner, the red centre
  // of point 2 at column trunc(1024 / 1366 * 1368), the gaze at point 1.
  auto pixel = [&](int x, int y) {
    const unsigned char* p = image.imageBuffer + (y * 1368 + x) * 3;
    return std::vector<int>{p[2], p[1], p[0]};  // red, green, blue
  };
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{230, 230, 230}));
  EXPECT_EQ(pixel(1025, 192), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixel(1025 + 10, 192), (std::vector<int>{250, 250, 250}));
  EXPECT_EQ(pixel(350, 200 + 12), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixel(900, 700), (std::vector<int>{230, 230, 230})) << "both eyes: the left gaze";

  ImageStruct again{};
  ASSERT_EQ(tr_GetAccuracyImage(&again), RC_SUCCESS);
  EXPECT_EQ(again.imageBuffer, image.imageBuffer);

  ValidateWith(kSecondGaze);
  ASSERT_EQ(tr_GetAccuracyImage(&again), RC_SUCCESS);
  EXPECT_EQ(std::memcmp(again.imageBuffer, Expected().CallerCopy().Bytes(), 3151872), 0);
  EXPECT_NE(std::memcmp(again.imageBuffer, expected.CallerCopy().Bytes(), 3151872), 0);
}

TEST_F(AccuracyMonitor, RightEyeTrackingDrawsTheRightGaze) {
  ConnectCalibrated("ET_BIN MONOCULAR RIGHT");
  ASSERT_EQ(State().eyeMode.trackedEye, EyeModeSetting::kRight);
  // A right-eye tracker reports the right eye's values alone.
  ValidateReplying(std::vector<std::string>(kGrid.size(), "ET_VLX 900 700 3.0 4.0"),
                   std::vector<Gaze>(kGrid.size(), Gaze{-1, -1, 900, 700}));
  ImageStruct image{};
  ASSERT_EQ(tr_GetAccuracyImage(&image), RC_SUCCESS);
  EXPECT_EQ(std::memcmp(image.imageBuffer, Expected(EyeModeSetting::kRight).CallerCopy().Bytes(),
                        3151872),
            0);
  const unsigned char* p = image.imageBuffer + (700 * 1368 + 901) * 3;
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[1], 0);
}

TEST_F(AccuracyMonitor, WindowOpensOnceShowsThePictureAndOpensAgainAfterTheUserClosedIt) {
  ConnectCalibrated();
  ValidateWith(kFirstGaze);
  ASSERT_EQ(tr_ShowAccuracyMonitor(), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] {
    const auto windows = ImageWindows();
    return windows.size() == 1 && windows[0].presentCount > 0;
  }));
  const headless::WindowSnapshot first = ImageWindows()[0];
  EXPECT_EQ(first.title, "Accuracy Monitor");
  EXPECT_EQ(first.area.x, 0);
  EXPECT_EQ(first.area.y, 0);
  EXPECT_EQ(first.area.width, 1368);
  EXPECT_EQ(first.area.height, 768);
  AccuracyMonitorPicture expected = Expected();
  for (auto [x, y] :
       {std::pair{0, 0}, std::pair{1025, 192}, std::pair{1035, 192}, std::pair{350, 212}}) {
    const Colour c = expected.CallerCopy().PixelAt(x, y);
    EXPECT_EQ(first.PixelAt(x, y), (c.red << 16u) | (c.green << 8u) | c.blue) << x << "," << y;
  }

  // Shown again while open: the same window, no second one.
  EXPECT_EQ(tr_ShowAccuracyMonitor(), RC_SUCCESS);
  AccuracyResultStruct accuracy{};
  EXPECT_EQ(tr_GetAccuracy(&accuracy, 1), RC_SUCCESS);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(ImageWindows().size(), 1u);
  EXPECT_EQ(ImageWindows()[0].id, first.id);

  ASSERT_TRUE(headless::RequestClose(first.id));
  ASSERT_TRUE(Eventually([] { return ImageWindows().empty(); }));
  // tr_GetAccuracy with visualisation shows it as tr_ShowAccuracyMonitor does.
  ASSERT_EQ(tr_GetAccuracy(&accuracy, 1), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] { return ImageWindows().size() == 1; }));
  EXPECT_NE(ImageWindows()[0].id, first.id);
}

TEST_F(AccuracyMonitor, DisconnectClosesTheWindowAndEndsItsThread) {
  ConnectCalibrated();
  ValidateWith(kFirstGaze);
  ASSERT_EQ(tr_ShowAccuracyMonitor(), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] { return ImageWindows().size() == 1; }));
  EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_TRUE(ImageWindows().empty());
  EXPECT_FALSE(Module<ImagingModule>().accuracyMonitorThread.Running());
  EXPECT_EQ(tr_ShowAccuracyMonitor(), RC_NOT_CONNECTED);
  ImageStruct image{};
  EXPECT_EQ(tr_GetAccuracyImage(&image), RC_NOT_CONNECTED);
}

}  // namespace
}  // namespace tiravo::test
