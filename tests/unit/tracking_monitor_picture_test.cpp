#include "drawing/tracking_monitor_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "drawing/tracking_monitor_geometry.h"
#include "picture_png.h"
#include "pixel_checks.h"

namespace tiravo {
namespace {

using test::CoverageOf;
using test::PixelBox;

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kGrey{128, 128, 128};
constexpr std::int64_t kFrameUs = 50'000;  // more than 1/24 s

TrackingMonitorGeometry UsbCamera() { return TrackingMonitorGeometryFor({.deviceSubKind = 2}); }

// Both eyes 100 camera pixels apart around the mirrored position (x, y).
TrackingMonitorEyes BothEyesAt(double mirroredX, double y, double distance) {
  const double rawCentre = 1280.0 - mirroredX;
  return {rawCentre - 50.0, y, rawCentre + 50.0, y, distance, distance};
}

constexpr TrackingMonitorEyes kNoEyes{};

bool SamePixels(const PixelBuffer& a, const PixelBuffer& b) {
  return a.ByteSize() == b.ByteSize() && std::memcmp(a.Bytes(), b.Bytes(), a.ByteSize()) == 0;
}

bool HasArrowPixel(const PixelBuffer& picture) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Colour c = picture.PixelAt(x, y);
      if (c.red == 255 && c.blue == 0) return true;
    }
  }
  return false;
}

class TrackingMonitorPictureTest : public ::testing::Test {
 protected:
  // Draws as a sample one frame later than the last one would.
  void DrawNext(const TrackingMonitorEyes& eyes,
                const TrackingMonitorGeometry& geometry = UsbCamera()) {
    time_ += kFrameUs;
    ASSERT_TRUE(picture_.TakeFrame(time_).has_value());
    picture_.Draw(eyes, geometry);
  }

  TrackingMonitorPicture picture_;
  std::int64_t time_ = 0;
};

TEST_F(TrackingMonitorPictureTest, BackgroundIsAVerticalGradientFrom120ToNearlyBlack) {
  const PixelBuffer& background = picture_.Background();
  ASSERT_EQ(background.Width(), 300);
  ASSERT_EQ(background.Height(), 240);
  EXPECT_EQ(background.PixelAt(0, 0), Grey(120));
  EXPECT_EQ(background.PixelAt(299, 0), Grey(119));  // index 299 of 72000
  EXPECT_EQ(background.PixelAt(0, 120), Grey(60));
  EXPECT_EQ(background.PixelAt(299, 239), Grey(0));
  EXPECT_EQ(picture_.Output().PixelAt(150, 120), Grey(0));  // nothing drawn yet
}

TEST_F(TrackingMonitorPictureTest, BothEyesOnTheUsbCameraAreTwoWhiteEllipsesWithoutArrows) {
  // Camera (640, 512) and (740, 512): mirrored 640 and 540, centre 590,
  // k = 1.383, radii 20 x 13 at columns 107 and 169 of row 120.
  DrawNext({640, 512, 740, 512, 650, 650});
  const PixelBuffer& out = picture_.Output();
  test::SavePicturePng(out, "tracking_monitor_both_eyes");
  EXPECT_DOUBLE_EQ(picture_.LastEyeSpacing(), 100.0);
  EXPECT_EQ(out.PixelAt(107, 120), kWhite);
  EXPECT_EQ(out.PixelAt(169, 120), kWhite);
  EXPECT_EQ(out.PixelAt(138, 120), picture_.Background().PixelAt(138, 120));
  // One column per degree: the leftmost column and the lowest row stay empty.
  EXPECT_EQ(CoverageOf(out, kWhite).box, (PixelBox{88, 107, 189, 132}));
  EXPECT_FALSE(HasArrowPixel(out));
}

TEST_F(TrackingMonitorPictureTest, EyesHighInTheCameraShowTheDownArrowInTheWarningColour) {
  // y 150 lies in the top warning zone (102.4 <= y < 204.8): glyph 1 at
  // (150, 21), green = low byte of trunc(150 - 204.8) = -54, that is 202.
  DrawNext({640, 150, 740, 150, 650, 650});
  const PixelBuffer& out = picture_.Output();
  test::SavePicturePng(out, "tracking_monitor_top_warning");
  const Colour warning{255, 202, 0};
  EXPECT_EQ(out.PixelAt(150, 21), warning);  // tip triangles start at the anchor
  EXPECT_EQ(out.PixelAt(150, 10), warning);  // the shaft above it
  const test::Coverage arrow = CoverageOf(out, warning);
  EXPECT_EQ(arrow.box.top, 6);
  EXPECT_GE(arrow.box.left, 120);
  EXPECT_LE(arrow.box.right, 181);
  EXPECT_LE(arrow.box.bottom, 52);
}

TEST_F(TrackingMonitorPictureTest, OneEyeIsPlacedHalfTheLastSpacingFromTheCentre) {
  DrawNext({640, 512, 740, 512, 650, 650});  // spacing 100
  // Left eye only at camera (600, 500): mirrored 680, centre 730, so
  // columns trunc(171.09 -/+ 31.12) on row trunc(117.19).
  DrawNext({600, 500, 0, 0, 650, 0});
  const PixelBuffer& out = picture_.Output();
  EXPECT_EQ(out.PixelAt(139, 117), kWhite);
  EXPECT_EQ(out.PixelAt(202, 117), kGrey);
  EXPECT_DOUBLE_EQ(picture_.LastEyeSpacing(), 100.0);

  // Right eye only at camera (600, 500): mirrored 680, centre 630.
  DrawNext({0, 0, 600, 500, 0, 650});
  const PixelBuffer& next = picture_.Output();
  EXPECT_EQ(next.PixelAt(TruncateCoordinate(630.0 / 1280 * 300 - 22.5 * 1.3831), 117), kGrey);
  EXPECT_EQ(next.PixelAt(TruncateCoordinate(630.0 / 1280 * 300 + 22.5 * 1.3831), 117), kWhite);
}

// The picture handed out is the finished one itself, and no drawing goes
// into it until the next one is handed out, however many come meanwhile.
TEST_F(TrackingMonitorPictureTest, AHandedOutPictureStaysUntilTheNextIsHandedOut) {
  DrawNext(BothEyesAt(640, 512, 650));
  PixelBuffer& handedOut = picture_.HandOutOutput();
  EXPECT_EQ(&handedOut, &picture_.Output());
  const PixelBuffer kept = handedOut;
  for (int x = 300; x <= 1000; x += 100) {
    DrawNext(BothEyesAt(x, 400, 600));
    EXPECT_NE(&picture_.Output(), &handedOut);
    EXPECT_TRUE(SamePixels(handedOut, kept)) << "drawn at " << x;
  }
  PixelBuffer& next = picture_.HandOutOutput();
  EXPECT_FALSE(SamePixels(next, kept));
  DrawNext(BothEyesAt(640, 512, 650));
  EXPECT_TRUE(SamePixels(picture_.Output(), kept)) << "the same eyes draw the same picture";
}

TEST_F(TrackingMonitorPictureTest, EyesStayForThreeDrawingsWithoutThemThenTheGradientShows) {
  DrawNext(BothEyesAt(640, 512, 650));
  const PixelBuffer drawn = picture_.Output();
  for (int drawing = 1; drawing <= 3; ++drawing) {
    DrawNext(kNoEyes);
    EXPECT_TRUE(SamePixels(picture_.Output(), drawn)) << "drawing " << drawing;
  }
  DrawNext(kNoEyes);
  EXPECT_TRUE(SamePixels(picture_.Output(), picture_.Background()));
  // Eyes that were not read (-1 from a monocular sample) are no eyes either.
  DrawNext({-1, -1, -1, -1, -1, -1});
  EXPECT_TRUE(SamePixels(picture_.Output(), picture_.Background()));
}

TEST_F(TrackingMonitorPictureTest, PicturesComeAtMost24TimesASecondBySampleTime) {
  EXPECT_FALSE(picture_.TakeFrame(0).has_value());  // the same time as the last picture
  EXPECT_FALSE(picture_.TakeFrame(41'666).has_value());
  EXPECT_EQ(picture_.TakeFrame(100'000), 10);
  EXPECT_FALSE(picture_.TakeFrame(130'000).has_value());  // 30 ms later: no picture
  EXPECT_FALSE(picture_.TakeFrame(141'666).has_value());
  EXPECT_EQ(picture_.TakeFrame(141'667), 23);
  // A server whose clock started again is drawn at once, not after the
  // old clock's time has come round again.
  EXPECT_TRUE(picture_.TakeFrame(5'000).has_value());
  EXPECT_FALSE(picture_.TakeFrame(20'000).has_value());
}

struct ArrowCase {
  std::string name;
  double x;  // mirrored camera x of the eyes' centre
  double y;
  double distance;
  int anchorX;
  int anchorY;
  Colour colour;
};

class TrackingMonitorArrowTest : public TrackingMonitorPictureTest,
                                 public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(TrackingMonitorArrowTest, ArrowAtItsAnchorInItsColour) {
  const ArrowCase& c = GetParam();
  DrawNext(BothEyesAt(c.x, c.y, c.distance));
  test::SavePicturePng(picture_.Output(), "tracking_monitor_arrow_" + c.name);
  EXPECT_EQ(picture_.Output().PixelAt(c.anchorX, c.anchorY), c.colour);
}

// Warning green: the low byte of the truncated distance to the inner limit.
INSTANTIATE_TEST_SUITE_P(
    UsbCamera, TrackingMonitorArrowTest,
    ::testing::Values(ArrowCase{"TopRed", 640, 50, 650, 150, 21, kPureRed},
                      ArrowCase{"TopOuterLimitRedLast", 640, 102.4, 650, 150, 21, kPureRed},
                      ArrowCase{"BottomWarning", 640, 850, 650, 150, 187, {255, 226, 0}},
                      ArrowCase{"BottomRed", 640, 950, 650, 150, 187, kPureRed},
                      ArrowCase{"LeftWarning", 250, 512, 650, 21, 120, {255, 186, 0}},
                      ArrowCase{"LeftRed", 150, 512, 650, 21, 120, kPureRed},
                      ArrowCase{"RightWarning", 1000, 512, 650, 279, 120, {255, 216, 0}},
                      ArrowCase{"RightRed", 1100, 512, 650, 279, 120, kPureRed},
                      ArrowCase{"NearWarning", 640, 512, 580, 150, 216, {255, 236, 0}},
                      ArrowCase{"NearRed", 640, 512, 560, 150, 216, kPureRed},
                      ArrowCase{"FarWarning", 640, 512, 740, 150, 223, {255, 236, 0}},
                      ArrowCase{"FarRed", 640, 512, 800, 150, 223, kPureRed}),
    [](const auto& param) { return param.param.name; });

TEST_F(TrackingMonitorPictureTest, AWarningWhoseLowByteIsZeroIsYellow) {
  // An OEM server's own limits: near outer 300, near inner 600. At 344 the
  // distance into the zone is -256, whose low byte 0 becomes 255.
  const TrackingMonitorGeometry oem = TrackingMonitorGeometryFor(
      {.deviceSubKind = 4, .reportsHeadBox = true, .reportedDistances = {300, 600, 720, 757}});
  DrawNext(BothEyesAt(640, 512, 344), oem);
  EXPECT_EQ(picture_.Output().PixelAt(150, 216), (Colour{255, 255, 0}));
}

TEST(TrackingMonitorGeometry, CameraSizeMirroringAndLimitsBySubKindAndServer) {
  const TrackingMonitorGeometry fireWire = TrackingMonitorGeometryFor({.deviceSubKind = 1});
  EXPECT_EQ(fireWire.cameraWidth, 1388.0);
  EXPECT_EQ(fireWire.cameraHeight, 1038.0);
  EXPECT_TRUE(fireWire.mirrored);
  EXPECT_EQ(fireWire.x.outerMin, 208.2);
  EXPECT_EQ(fireWire.y.outerMax, 934.2);
  EXPECT_EQ(fireWire.distance.outerMin, 620.0);
  EXPECT_EQ(fireWire.distance.innerMin, 645.0);  // the FireWire camera's warning zones
  EXPECT_EQ(fireWire.distance.innerMax, 725.0);
  EXPECT_EQ(fireWire.distance.outerMax, 750.0);

  // The plain LYN camera is drawn as the USB one.
  const TrackingMonitorGeometry plain = TrackingMonitorGeometryFor({.deviceSubKind = 0});
  EXPECT_EQ(plain.cameraWidth, 1280.0);
  EXPECT_TRUE(plain.mirrored);
  EXPECT_EQ(plain.distance.innerMin, 600.0);

  // Only an OEM tracker uses the reported distances and, from 2.10.0 on,
  // is not mirrored.
  const TrackingMonitorCamera reported{.deviceSubKind = 2,
                                       .reportsHeadBox = true,
                                       .sendsMirrored = true,
                                       .reportedDistances = {450, 500, 700, 800}};
  const TrackingMonitorGeometry usb = TrackingMonitorGeometryFor(reported);
  EXPECT_TRUE(usb.mirrored);
  EXPECT_EQ(usb.distance.outerMax, 757.8947368421053);
  TrackingMonitorCamera oemCamera = reported;
  oemCamera.deviceSubKind = 4;
  const TrackingMonitorGeometry oem = TrackingMonitorGeometryFor(oemCamera);
  EXPECT_FALSE(oem.mirrored);
  EXPECT_EQ(oem.distance.outerMin, 450.0);
  EXPECT_EQ(oem.distance.innerMin, 500.0);
  EXPECT_EQ(oem.distance.innerMax, 700.0);
  EXPECT_EQ(oem.distance.outerMax, 800.0);
  oemCamera.reportsHeadBox = false;
  oemCamera.sendsMirrored = false;
  EXPECT_TRUE(TrackingMonitorGeometryFor(oemCamera).mirrored);
  EXPECT_EQ(TrackingMonitorGeometryFor(oemCamera).distance.outerMin, 570.0);
}

TEST_F(TrackingMonitorPictureTest, OutlandishInputsStayInsideThePicture) {
  // Equal near and far limits and positions far outside the camera.
  const TrackingMonitorGeometry zeros =
      TrackingMonitorGeometryFor({.deviceSubKind = 4, .reportsHeadBox = true});
  DrawNext({1, 1, 2147483647, 2147483647, -2147483647, 2147483647}, zeros);
  DrawNext({2147483647, 5, 2147483647, 5, 2147483647, 2147483647}, UsbCamera());
  EXPECT_EQ(picture_.Output().ByteSize(), 300u * 240u * 3u);
}

}  // namespace
}  // namespace tiravo
