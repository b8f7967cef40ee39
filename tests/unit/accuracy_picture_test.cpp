/*
 * Draws accuracy pictures and image window pictures into memory and checks them pixel by pixel,
 * without a window or a tracker. A test fills an AccuracyScene, hands it to DrawAccuracyMonitor
 * and reads the result back from the caller's or the window's copy. Discs are judged by the
 * bounding box and pixel count of one colour, taken over a whole picture or, through CoverageNear,
 * around one spot. The last tests send raw source bytes through DisplayPicture and DrawGazeDisc
 * instead.
 */
#include "drawing/accuracy_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "drawing/ellipse.h"
#include "drawing/image_window_picture.h"
#include "picture_png.h"
#include "pixel_checks.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

using test::CoverageOf;
using test::kBackground;
using test::kForeground;
using test::PixelBox;

// Leaves points and gaze for the test to add. The left eye is tracked, so a gaze disc is expected
// at the first two numbers of an AccuracyGaze; the last two belong to the right eye.
AccuracyScene Scene(int width, int height, int targetSize) {
  AccuracyScene scene;
  scene.areaWidth = width;
  scene.areaHeight = height;
  scene.targetSize = targetSize;
  scene.foregroundBrightness = kForeground;
  scene.backgroundBrightness = kBackground;
  scene.trackedEye = EyeModeSetting::kLeft;
  return scene;
}

// The coverage of one colour within the square of half-size `reach` around
// (x, y).
test::Coverage CoverageNear(const PixelBuffer& picture, int x, int y, int reach, Colour colour) {
  // CoverageOf looks at a whole buffer, so the square is cut out first; otherwise other discs of
  // the same colour would widen the box. The calls below keep the square inside the picture.
  PixelBuffer part(2 * reach, 2 * reach, PixelFormat::Bgr24);
  for (int dy = 0; dy < 2 * reach; ++dy) {
    for (int dx = 0; dx < 2 * reach; ++dx) {
      part.SetPixel(dx, dy, picture.PixelAt(x - reach + dx, y - reach + dy));
    }
  }
  test::Coverage c = CoverageOf(part, colour);
  // Back from the cut-out's coordinates to the picture's: around x = 684 with reach 30, column 26
  // of the cut-out is column 26 + 684 - 30 = 680.
  c.box = {c.box.left + x - reach, c.box.top + y - reach, c.box.right + x - reach,
           c.box.bottom + y - reach};
  return c;
}

TEST(AccuracyPicture, WidthIsTheAreaWidthPlusItsRemainderModuloFour) {
  struct Case {
    int w, h;
    bool accepted;
    int width;
  };
  // 1366 % 4 is 2 and gives 1368, but 1367 % 4 is 3 and gives 1370: the width is not rounded up to
  // a multiple of four. 40000 x 40000 at three bytes a pixel would be 4,800,000,000 bytes, more
  // than a signed 32-bit count can hold.
  const Case cases[] = {
      {1366, 768, true, 1368}, {1280, 1024, true, 1280},  {1367, 10, true, 1370},
      {1, 1, true, 2},         {0, 768, false, -1},       {1366, 0, false, -1},
      {-6, 10, false, -1},     {40000, 40000, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    // A new picture for each case: a refused size leaves an earlier one in place, so -1 shows just
    // on a picture that never had a size.
    AccuracyMonitorPicture picture;
    EXPECT_EQ(picture.SetAccuracyMonitorResolution(c.w, c.h), c.accepted);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.accepted ? c.h : -1);
  }
  AccuracyMonitorPicture picture;
  ASSERT_TRUE(picture.SetAccuracyMonitorResolution(1366, 768));
  EXPECT_EQ(picture.ByteSize(), 3151872);
  EXPECT_EQ(picture.CallerCopy().Stride(), 1368 * 3);
  EXPECT_EQ(picture.WindowCopy().ByteSize(), 3151872u);
}

TEST(AccuracyPicture, ReferenceDiscsSitAtTheScaledPointColumn) {
  AccuracyMonitorPicture picture;
  AccuracyScene scene = Scene(1366, 768, 20);
  scene.points = {{1, 683, 384}, {2, 100, 100}};
  ASSERT_TRUE(picture.DrawAccuracyMonitor(scene));
  const PixelBuffer& drawn = picture.CallerCopy();
  EXPECT_EQ(drawn.PixelAt(684, 384), kPureRed);
  EXPECT_EQ(drawn.PixelAt(0, 0), Grey(kBackground));
  // trunc(683 / 1366 x 1368) = 684: the red centre spans columns 684 - 4 up
  // to 684 + 4, and so does the grey disc around it with radius 20.
  const auto centre = CoverageNear(drawn, 684, 384, 30, kPureRed);
  EXPECT_GE(centre.box.left, 680);
  EXPECT_LE(centre.box.left, 681);
  EXPECT_EQ(centre.box.right, 688);
  // The red centre hides the middle of the grey disc, but the ring around it still reaches the
  // outermost columns, so the box measures the full radius.
  const auto disc = CoverageNear(drawn, 684, 384, 30, Grey(kForeground));
  EXPECT_GE(disc.box.left, 664);
  EXPECT_LE(disc.box.left, 665);
  EXPECT_EQ(disc.box.right, 704);
  // trunc(100 / 1366 x 1368) = 100.
  EXPECT_EQ(drawn.PixelAt(100, 100), kPureRed);
}

TEST(AccuracyPicture, ReferenceAndGazeDiscsHaveTheirRadii) {
  AccuracyMonitorPicture picture;
  AccuracyScene scene = Scene(1280, 1024, 20);
  scene.points = {{1, 320, 256}};
  scene.gaze = {{900.0, 700.0, 400.0, 300.0}};
  ASSERT_TRUE(picture.DrawAccuracyMonitor(scene));
  const PixelBuffer& drawn = picture.CallerCopy();
  test::SavePicturePng(drawn, "accuracy_1280x1024");
  struct Disc {
    const char* what;
    int x, y;
    Colour colour;
    int radius;
  };
  const Disc discs[] = {{"reference", 320, 256, Grey(kForeground), 20},
                        {"reference centre", 320, 256, kPureRed, 4},
                        {"gaze", 900, 700, kPureRed, 15}};
  for (const Disc& d : discs) {
    SCOPED_TRACE(d.what);
    const auto covered = CoverageNear(drawn, d.x, d.y, 40, d.colour);
    // Columns and rows from centre - radius (the first may stay empty) up
    // to but not including centre + radius.
    EXPECT_LE(covered.box.left, d.x - d.radius + 1);
    EXPECT_GE(covered.box.left, d.x - d.radius);
    EXPECT_EQ(covered.box.right, d.x + d.radius);
    EXPECT_LE(covered.box.top, d.y - d.radius + 1);
    EXPECT_GE(covered.box.top, d.y - d.radius);
    EXPECT_LE(covered.box.bottom, d.y + d.radius);
    EXPECT_GE(covered.box.bottom, d.y + d.radius - 1);
    EXPECT_EQ(drawn.PixelAt(d.x, d.y), d.colour == Grey(kForeground) ? kPureRed : d.colour);
  }
  // About 707 pixels, give or take 71. The box alone would also fit a filled square, which has 30
  // x 30 = 900.
  const double area = M_PI * 15 * 15;
  const int gazeCount = CoverageNear(drawn, 900, 700, 40, kPureRed).count;
  EXPECT_NEAR(gazeCount, area, area * 0.1);
  EXPECT_EQ(drawn.PixelAt(400, 300), Grey(kBackground)) << "the left eye is tracked";
}

TEST(AccuracyPicture, GazeDiscsFollowTheTrackedEye) {
  struct Case {
    int trackedEye;
    bool atLeft, atRight;
  };
  // With both eyes tracked the left gaze alone is drawn, and a value that names no eye, such as 7,
  // draws none.
  const Case cases[] = {{EyeModeSetting::kLeft, true, false},
                        {EyeModeSetting::kRight, false, true},
                        {EyeModeSetting::kBoth, true, false},
                        {7, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tracked eye " << c.trackedEye);
    AccuracyMonitorPicture picture;
    AccuracyScene scene = Scene(1920, 1080, 20);
    scene.trackedEye = c.trackedEye;
    scene.gaze = {{200.0, 200.0, 600.0, 400.0}, {1000.5, 900.9, 1500.2, 100.7}};
    ASSERT_TRUE(picture.DrawAccuracyMonitor(scene));
    const PixelBuffer& drawn = picture.CallerCopy();
    EXPECT_EQ(drawn.PixelAt(200, 200) == kPureRed, c.atLeft);
    EXPECT_EQ(drawn.PixelAt(1000, 900) == kPureRed, c.atLeft);
    EXPECT_EQ(drawn.PixelAt(600, 400) == kPureRed, c.atRight);
    EXPECT_EQ(drawn.PixelAt(1500, 100) == kPureRed, c.atRight);
  }
}

// A reply that ended early leaves -1.0 for the values it did not carry: no
// disc for that eye, none clipped into the top-left corner either.
TEST(AccuracyPicture, AnEyeWithoutAnAnswerDrawsNoGazeDisc) {
  struct Case {
    const char* name;
    int trackedEye;
    AccuracyGaze gaze;
  };
  const Case cases[] = {
      {"left eye, nothing", EyeModeSetting::kLeft, {-1.0, -1.0, 600.0, 400.0}},
      {"left eye, no y", EyeModeSetting::kLeft, {500.0, -1.0, 600.0, 400.0}},
      {"both eyes, nothing", EyeModeSetting::kBoth, {-1.0, -1.0, -1.0, -1.0}},
      {"right eye, nothing", EyeModeSetting::kRight, {200.0, 200.0, -1.0, -1.0}},
  };
  // The yardstick is the same scene without gaze. Comparing all bytes with it also catches a disc
  // in a colour other than red.
  AccuracyMonitorPicture empty;
  ASSERT_TRUE(empty.DrawAccuracyMonitor(Scene(1920, 1080, 20)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccuracyMonitorPicture picture;
    AccuracyScene scene = Scene(1920, 1080, 20);
    scene.trackedEye = c.trackedEye;
    scene.gaze = {c.gaze};
    ASSERT_TRUE(picture.DrawAccuracyMonitor(scene));
    EXPECT_EQ(CoverageOf(picture.CallerCopy(), kPureRed).count, 0);
    EXPECT_TRUE(std::equal(picture.CallerCopy().Bytes(),
                           picture.CallerCopy().Bytes() + picture.CallerCopy().ByteSize(),
                           empty.CallerCopy().Bytes()));
  }
  // A measured gaze at 0.0 is an answer: its disc is drawn, clipped.
  AccuracyMonitorPicture picture;
  AccuracyScene scene = Scene(1920, 1080, 20);
  // Of this disc with radius 15, the quarter to the right of and below the corner lands in the
  // picture.
  scene.gaze = {{0.0, 0.0, -1.0, -1.0}};
  ASSERT_TRUE(picture.DrawAccuracyMonitor(scene));
  EXPECT_EQ(picture.CallerCopy().PixelAt(0, 0), kPureRed);
}

TEST(AccuracyPicture, CopiesKeepTheirAddressWhileTheSizeStays) {
  AccuracyMonitorPicture picture;
  AccuracyScene scene = Scene(1366, 768, 20);
  scene.points = {{1, 300, 300}};
  ASSERT_TRUE(picture.DrawAccuracyMonitor(scene));
  // Raw pointers held across the next drawing: a redraw at the same size has to reuse both
  // buffers.
  const uint8_t* caller = picture.CallerCopy().Bytes();
  const uint8_t* window = picture.WindowCopy().Bytes();
  EXPECT_NE(caller, window);
  scene.points = {{1, 900, 500}};
  ASSERT_TRUE(picture.DrawAccuracyMonitor(scene));
  EXPECT_EQ(picture.CallerCopy().Bytes(), caller);
  EXPECT_EQ(picture.WindowCopy().Bytes(), window);
  // The first point was drawn at column trunc(300 / 1366 x 1368) = 300, so this pixel was red
  // before; background means that the old disc was cleared. The new point lands at column 901.
  EXPECT_EQ(picture.CallerCopy().PixelAt(301, 300), Grey(kBackground)) << "redrawn";
  EXPECT_EQ(picture.WindowCopy().PixelAt(901, 500), kPureRed);
  EXPECT_FALSE(picture.DrawAccuracyMonitor(Scene(0, 768, 20)));
  EXPECT_EQ(picture.Width(), 1368) << "an empty area changes nothing";
}

TEST(AccuracyPicture, PositionsFromTheServerNeverDrawOutside) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  AccuracyMonitorPicture picture;
  // A target far larger than the 64 x 48 picture, points outside it and gaze values that no int
  // can hold. The gaze at 63.9, 47.9 falls into the last pixel.
  AccuracyScene scene = Scene(64, 48, 1000000);
  scene.points = {{1, -5, -5}, {2, 2000000000, 7}};
  scene.gaze = {{-1.0, -1.0, -1.0, -1.0},
                {1e300, -1e300, 0, 0},
                {std::nan(""), kInf, 0, 0},
                {63.9, 47.9, 0, 0}};
  ASSERT_TRUE(picture.DrawAccuracyMonitor(scene));
  EXPECT_EQ(picture.CallerCopy().ByteSize(), 64u * 48 * 3);
  // The same rule straight on a small buffer: clipped, whatever the radii.
  PixelBuffer small(8, 8, PixelFormat::Bgr24);
  // The square of this radius is 10^24, too large for 64 bits. The blue disc is drawn after the
  // red one, so red cannot hide a stray blue pixel.
  DrawFilledEllipse(small, 4, 4, 1000000000000LL, 1000000000000LL, kPureRed);
  DrawFilledEllipse(small, -1000, 4, 3, 3, kPureBlue);
  EXPECT_EQ(CoverageOf(small, kPureBlue).count, 0);
}

TEST(ImageWindowPicture, GazeDiscIsBlueInTheTruncatedBox) {
  std::vector<uint8_t> grey(200 * 100, 40);
  PixelBuffer picture = DisplayPicture(grey.data(), grey.size(), 200, 100, kSourceGrey);
  ASSERT_EQ(picture.Format(), PixelFormat::Bgrx32);
  GazeSampleStruct overlay{};
  overlay.leftEye.gazeX = 100.6;
  overlay.leftEye.gazeY = 50.2;
  DrawGazeDisc(picture, overlay);
  test::SavePicturePng(picture, "image_window_gaze_disc");
  const auto disc = CoverageOf(picture, kPureBlue);
  // 100.6 and 50.2 are cut to 100 and 50, and the radius of 15 gives columns 85 to 114 and rows 35
  // to 64, with right and bottom one past the end. Rounding would have moved the box one column to
  // the right.
  EXPECT_EQ(disc.box, (PixelBox{85, 35, 115, 65}));
  EXPECT_EQ(picture.PixelAt(84, 50), Grey(40));

  struct NoDisc {
    double x, y;
  };
  // Unlike the accuracy picture, this overlay takes 0.0 in either coordinate as no gaze.
  for (const NoDisc n :
       {NoDisc{0.0, 50.0}, NoDisc{100.0, 0.0}, NoDisc{-3.0, 50.0}, NoDisc{std::nan(""), 50.0}}) {
    PixelBuffer plain = DisplayPicture(grey.data(), grey.size(), 200, 100, kSourceGrey);
    overlay.leftEye.gazeX = n.x;
    overlay.leftEye.gazeY = n.y;
    DrawGazeDisc(plain, overlay);
    EXPECT_EQ(CoverageOf(plain, kPureBlue).count, 0) << n.x << ", " << n.y;
  }
}

TEST(ImageWindowPicture, SourceLayoutsBecomeThirtyTwoBitPixels) {
  const std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6};
  const std::vector<uint8_t> bgra = {1, 2, 3, 9, 4, 5, 6, 8};
  const std::vector<uint8_t> grey = {7, 200};
  struct Case {
    const std::vector<uint8_t>* source;
    int mode;
    std::vector<uint8_t> expected;
  };
  // Three source bytes get 255 as the fourth, a grey byte is repeated for all three colours, and
  // 32-bit pixels keep their own fourth byte. Mode 5, which has no name here, is read like 24-bit.
  const Case cases[] = {{&bgr, kSource24Bit, {1, 2, 3, 255, 4, 5, 6, 255}},
                        {&bgr, 5, {1, 2, 3, 255, 4, 5, 6, 255}},
                        {&bgra, kSource32Bit, {1, 2, 3, 9, 4, 5, 6, 8}},
                        {&grey, kSourceGrey, {7, 7, 7, 255, 200, 200, 200, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    const PixelBuffer picture = DisplayPicture(c.source->data(), c.source->size(), 2, 1, c.mode);
    ASSERT_EQ(picture.ByteSize(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(picture.Bytes(), picture.Bytes() + 8), c.expected);
  }
  // 3 x 1 pixels of three bytes need 9 bytes and 6 are given. An empty buffer is the sign of
  // failure.
  EXPECT_TRUE(DisplayPicture(bgr.data(), bgr.size(), 3, 1, kSource24Bit).Empty())
      << "fewer bytes than the size needs";
  EXPECT_TRUE(DisplayPicture(bgr.data(), bgr.size(), 0, 1, kSource24Bit).Empty());
  EXPECT_TRUE(DisplayPicture(nullptr, 6, 2, 1, kSource24Bit).Empty());
}

}  // namespace
}  // namespace tiravo
