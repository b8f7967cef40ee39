/*
 * Checks the target drawing code down to single pixels, from the raw buffer through discs, crosses
 * and scaled images to the steps of a moving target. A picture is drawn into a PixelBuffer,
 * CoverageOf then gives the number of pixels of one colour and the box they span, and loops over
 * PixelAt settle the shape where count and box leave it open. Boxes are half-open: right and
 * bottom lie one past the last covered pixel. The foreground, background and marker colours must
 * differ, because colour alone tells the parts of a picture apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/ellipse.h"
#include "drawing/target_animation.h"
#include "drawing/target_image.h"
#include "drawing/targets.h"
#include "picture_png.h"
#include "pixel_checks.h"
#include "temp_dir.h"

namespace tiravo {
namespace {

using test::CoverageOf;
using test::kBackground;
using test::kForeground;
using test::PixelBox;

// The braces zero the fields not set here, so a picture depends on these four values and on what a
// test adds itself, not on leftover memory.
CalibrationSetupStruct TargetSetup(int shape, int size) {
  CalibrationSetupStruct setup{};
  setup.foregroundBrightness = kForeground;
  setup.backgroundBrightness = kBackground;
  setup.targetShape = shape;
  setup.targetSize = size;
  return setup;
}

TEST(PixelBuffer, RowsAreUnpaddedAndWritesStayInside) {
  // Five 3-byte pixels make a row of 15 bytes, not rounded up to 16, and three rows make 45.
  PixelBuffer bgr(5, 3, PixelFormat::Bgr24);
  EXPECT_EQ(bgr.Stride(), 15);
  EXPECT_EQ(bgr.ByteSize(), 45u);
  PixelBuffer bgrx(5, 3, PixelFormat::Bgrx32);
  EXPECT_EQ(bgrx.Stride(), 20);
  bgrx.SetPixel(1, 2, Colour{10, 20, 30});
  // Pixel (1, 2) starts at byte 2 * 20 + 1 * 4 = 44. The bytes lie in the order blue, green, red,
  // and the fourth is written as 255.
  const uint8_t* p = bgrx.Bytes() + 2 * 20 + 4;
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{30, 20, 10, 255}));

  bgr.FillRect(-100, -100, 100, 100, kPureRed);
  EXPECT_EQ(CoverageOf(bgr, kPureRed).count, 15);
  // With no padding, an unchecked write at x = 5 would land on the first pixel of row 1, where the
  // count of Grey(1) below would find it.
  bgr.SetPixel(5, 0, Grey(1));
  bgr.SetPixel(-1, 0, Grey(1));
  // Left equals right, so the rectangle is empty although its corner lies inside the picture.
  bgr.FillRect(3, 1, 3, 2, Grey(1));
  EXPECT_EQ(CoverageOf(bgr, Grey(1)).count, 0) << "outside or empty: nothing written";

  EXPECT_TRUE(PixelBuffer(0, 3, PixelFormat::Bgr24).Empty());
  // A row of 280,000 bytes still fits; it is the product with the height, 19.6 billion bytes, that
  // does not. The buffer then reports itself empty, as it does for a zero width.
  EXPECT_TRUE(PixelBuffer(70000, 70000, PixelFormat::Bgrx32).Empty()) << "past the int32 size";
}

TEST(TargetDrawing, DiscsFillExactlyTheirBoxes) {
  struct Case {
    int shape;
    int size;
    int x, y;
    PixelBox disc;    // the foreground disc
    PixelBox centre;  // its red centre
  };
  // The half widths are size / 2 for the disc and size / 6 for the centre, both truncated. Size 31
  // at x = 100 gives 15 and 5, hence 85 to 115 and 95 to 105; an odd size therefore draws a disc
  // one pixel narrower than asked.
  const Case cases[] = {
      {2, 20, 512, 384, {502, 374, 522, 394}, {509, 381, 515, 387}},
      {9, 20, 512, 384, {502, 374, 522, 394}, {509, 381, 515, 387}},  // any other shape
      {-1, 20, 512, 384, {502, 374, 522, 394}, {509, 381, 515, 387}},
      {2, 31, 100, 60, {85, 45, 115, 75}, {95, 55, 105, 65}},
      {2, 7, 3, 3, {0, 0, 6, 6}, {2, 2, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << " size " << c.size);
    PixelBuffer window(1024, 768, PixelFormat::Bgrx32);
    DrawTargetPicture(window, TargetSetup(c.shape, c.size), c.x, c.y, nullptr);
    const auto disc = CoverageOf(window, Grey(kForeground));
    const auto centre = CoverageOf(window, kPureRed);
    EXPECT_EQ(disc.box, c.disc);
    EXPECT_EQ(centre.box, c.centre);
    // The centre is painted over the disc, so the disc's count already leaves it out. The three
    // counts must add up to the whole window, which rules out blended edge pixels of a fourth
    // colour.
    EXPECT_EQ(CoverageOf(window, Grey(kBackground)).count, 1024 * 768 - disc.count - centre.count);

    // Shape 1 is the same disc with its centre in the background grey.
    PixelBuffer holed(1024, 768, PixelFormat::Bgrx32);
    DrawTargetPicture(holed, TargetSetup(1, c.size), c.x, c.y, nullptr);
    // Goes one pixel beyond the half-open box on each side, so a disc that spills over its edge is
    // caught. For size 7 at (3, 3) this starts at -1, so PixelAt has to answer for points outside
    // the picture.
    for (int y = c.disc.top - 1; y <= c.disc.bottom; ++y) {
      for (int x = c.disc.left - 1; x <= c.disc.right; ++x) {
        const Colour expected =
            window.PixelAt(x, y) == kPureRed ? Grey(kBackground) : window.PixelAt(x, y);
        ASSERT_EQ(holed.PixelAt(x, y), expected) << x << ", " << y;
      }
    }
  }
  PixelBuffer shown(1024, 768, PixelFormat::Bgrx32);
  DrawTargetPicture(shown, TargetSetup(2, 60), 512, 384, nullptr);
  test::SavePicturePng(shown, "target_shape2_size60");
}

TEST(TargetDrawing, EllipsesCoverTheirBoxSymmetrically) {
  const PixelBox boxes[] = {{10, 10, 11, 11}, {10, 10, 12, 12}, {10, 10, 16, 16}, {10, 10, 30, 30},
                            {10, 10, 17, 13}, {5, 20, 45, 31},  {0, 0, 60, 60}};
  for (const PixelBox& box : boxes) {
    SCOPED_TRACE(testing::Message() << box);
    PixelBuffer picture(64, 64, PixelFormat::Bgr24);
    FillEllipse(picture, box.left, box.top, box.right, box.bottom, kPureRed);
    const auto covered = CoverageOf(picture, kPureRed);
    EXPECT_EQ(covered.box, box);
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        // The last covered column is right - 1, hence the -1: in the box from 10 to 17, column 10
        // mirrors to 16. Odd widths have a middle column that mirrors to itself.
        const int mirrorX = box.left + box.right - 1 - x;
        const int mirrorY = box.top + box.bottom - 1 - y;
        ASSERT_EQ(picture.PixelAt(x, y), picture.PixelAt(mirrorX, y)) << x << ", " << y;
        ASSERT_EQ(picture.PixelAt(x, y), picture.PixelAt(x, mirrorY)) << x << ", " << y;
      }
    }
  }
  PixelBuffer picture(64, 64, PixelFormat::Bgr24);
  // The ellipse is centred on the corner (0, 0), so one quarter of it remains. Clipping must cut
  // the shape, not squeeze it into the visible part.
  FillEllipse(picture, -10, -10, 10, 10, kPureRed);
  EXPECT_EQ(CoverageOf(picture, kPureRed).box, (PixelBox{0, 0, 10, 10})) << "clipped";
  // Both blue calls share one check: anything drawn for this empty box would lie in rows 20 to 39
  // and stretch the covered box. The second call's edges exceed 32 bits, so the coordinates must
  // stay in a wider type.
  FillEllipse(picture, 20, 20, 20, 40, kPureBlue);
  FillEllipse(picture, -4000000000LL, 10, 4000000000LL, 20, kPureBlue);
  EXPECT_EQ(CoverageOf(picture, kPureBlue).box, (PixelBox{0, 10, 64, 20}))
      << "empty box draws nothing; a huge one only its rows inside";
}

TEST(TargetDrawing, CrossBarsAreSizeLongAndAQuarterSizeThick) {
  struct Case {
    int size;
    int x, y;
  };
  for (const Case c : {Case{20, 512, 384}, Case{40, 100, 50}, Case{7, 30, 30}}) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    PixelBuffer window(1024, 768, PixelFormat::Bgrx32);
    DrawTargetPicture(window, TargetSetup(3, c.size), c.x, c.y, nullptr);
    // Each bar reaches half along and thick across to either side of the point. Size 20 gives 10
    // and 2, so bars of 20 by 4; size 7 gives a thick of 0, and no cross is drawn at all.
    const int half = c.size / 2;
    const int thick = c.size / 8;
    for (int y = c.y - half - 2; y < c.y + half + 2; ++y) {
      for (int x = c.x - half - 2; x < c.x + half + 2; ++x) {
        const bool horizontal =
            x >= c.x - half && x < c.x + half && y >= c.y - thick && y < c.y + thick;
        const bool vertical =
            x >= c.x - thick && x < c.x + thick && y >= c.y - half && y < c.y + half;
        ASSERT_EQ(window.PixelAt(x, y) == Grey(kForeground), horizontal || vertical)
            << x << ", " << y;
      }
    }
    // Halving first drops the odd pixel: size 7 has a bar of 6. The square where the bars cross is
    // counted once, so size 20 covers 2 * 20 * 4 - 4 * 4 = 144 pixels. Counting over the whole
    // window also covers what lies beyond the loop's margin.
    const int bar = c.size / 2 * 2;
    EXPECT_EQ(CoverageOf(window, Grey(kForeground)).count,
              2 * bar * 2 * thick - 2 * thick * 2 * thick);
  }
  PixelBuffer window(1024, 768, PixelFormat::Bgrx32);
  DrawTargetPicture(window, TargetSetup(3, 20), 512, 384, nullptr);
  EXPECT_EQ(CoverageOf(window, Grey(kForeground)).box, (PixelBox{502, 374, 522, 394}));
}

// A step redraws only the two targets' bounds; the picture must come out as
// the whole redraw gives it, whether the two overlap, lie apart, coincide or
// run past the window's edges.
TEST(TargetDrawing, AMovedTargetGivesTheWholeRedrawsPictureAndWritesOnlyItsBounds) {
  struct Move {
    int fromX, fromY, x, y;
  };
  const Move moves[] = {
      {100, 100, 104, 103},  // overlapping
      {100, 100, 300, 50},   // apart
      {150, 90, 150, 90},    // the same point
      {3, 2, 0, 0},          // past the top-left corner
      {318, 5, 321, 238},    // past the right and bottom edges
      {-40, 100, 100, 100},  // from outside the window
  };
  const int shapes[] = {1, 2, 3, 7};
  // Zero and negative sizes belong to the contract too: the move must still succeed and match the
  // whole redraw.
  const int sizes[] = {20, 31, 7, 1, 0, -20};
  const Colour untouched{1, 2, 3};
  for (const int shape : shapes) {
    for (const int size : sizes) {
      for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message()
                     << "shape " << shape << " size " << size << " from (" << m.fromX << ", "
                     << m.fromY << ") to (" << m.x << ", " << m.y << ")");
        const CalibrationSetupStruct setup = TargetSetup(shape, size);
        PixelBuffer moved(320, 240, PixelFormat::Bgrx32);
        DrawTargetPicture(moved, setup, m.fromX, m.fromY, nullptr);
        // The move relies on the picture already showing the target at the old point, which is why
        // the full drawing comes first.
        ASSERT_TRUE(MoveTargetInPicture(moved, setup, m.fromX, m.fromY, m.x, m.y));
        PixelBuffer whole(320, 240, PixelFormat::Bgrx32);
        DrawTargetPicture(whole, setup, m.x, m.y, nullptr);
        // Compares raw bytes, so each pixel's fourth byte must match as well. This works because
        // rows have no padding with undefined content.
        EXPECT_EQ(std::memcmp(moved.Bytes(), whole.Bytes(), whole.ByteSize()), 0);

        PixelBuffer written(320, 240, PixelFormat::Bgrx32);
        // Starts from a colour that no target uses instead of a drawn picture, so each pixel the
        // move writes stands out.
        written.Fill(untouched);
        MoveTargetInPicture(written, setup, m.fromX, m.fromY, m.x, m.y);
        // Dereferencing is valid because the shapes in this loop have bounds; shape 0 would give
        // an empty optional.
        const TargetBounds from = *BoundsOfTarget(setup, m.fromX, m.fromY);
        const TargetBounds to = *BoundsOfTarget(setup, m.x, m.y);
        const auto inside = [](const TargetBounds& b, int x, int y) {
          return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
        };
        int outsideWrites = 0;
        for (int y = 0; y < written.Height(); ++y) {
          for (int x = 0; x < written.Width(); ++x) {
            if (!inside(from, x, y) && !inside(to, x, y) && written.PixelAt(x, y) != untouched)
              ++outsideWrites;
          }
        }
        EXPECT_EQ(outsideWrites, 0);
      }
    }
  }
  PixelBuffer picture(64, 64, PixelFormat::Bgrx32);
  picture.Fill(untouched);
  // An image target has no bounds, so the move returns false before writing anything, and the
  // caller has to redraw the whole picture.
  EXPECT_FALSE(BoundsOfTarget(TargetSetup(0, 20), 32, 32).has_value()) << "image targets";
  EXPECT_FALSE(MoveTargetInPicture(picture, TargetSetup(0, 20), 10, 10, 32, 32));
  EXPECT_EQ(CoverageOf(picture, untouched).count, 64 * 64) << "nothing written for image targets";
}

TEST(TargetAnimation, FifteenEqualStepsThenExactlyTheNewPoint) {
  struct Case {
    TargetPosition from, to;
    TargetPosition step;  // of steps 1 to 14
  };
  // The step is the distance / 15 truncated towards zero: 100 gives 6, 50 gives 3 and -101 gives
  // -6. A distance of 10 gives 0, so that target rests for 14 steps and jumps on the last.
  const Case cases[] = {
      {{100, 100}, {200, 150}, {6, 3}}, {{200, 150}, {100, 100}, {-6, -3}},
      {{100, 100}, {-1, -1}, {-6, -6}},  // a point that is not in the list
      {{300, 300}, {310, 290}, {0, 0}}, {{50, 50}, {50, 50}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y);
    const std::vector<TargetPosition> steps = TargetAnimation(c.from, c.to);
    ASSERT_EQ(steps.size(), 15u);
    for (int k = 1; k < 15; ++k) {
      EXPECT_EQ(steps[k - 1], (TargetPosition{c.from.x + k * c.step.x, c.from.y + k * c.step.y}))
          << "step " << k;
    }
    // The final entry is the new point itself, not a fifteenth multiple, which would fall short:
    // 100 + 15 * 6 is 190, not 200.
    EXPECT_EQ(steps.back(), c.to);
  }
  const auto steps = TargetAnimation({100, 100}, {200, 150});
  EXPECT_EQ(steps[0], (TargetPosition{106, 103}));
  EXPECT_EQ(steps[13], (TargetPosition{184, 142}));
  // A step count of 0 must not divide by zero; the result still holds the destination, so a caller
  // can rely on a last entry.
  EXPECT_EQ(TargetAnimation({0, 0}, {5, 5}, 0), (std::vector<TargetPosition>{{5, 5}}));
}

// A picture of four quadrants: red, green over blue, white.
std::vector<uint8_t> Quadrants(int width, int height) {
  // Four bytes per pixel, rows from the top down, fully opaque.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      const Colour c = !bottom ? (right ? Colour{0, 255, 0} : kPureRed)
                               : (right ? Colour{255, 255, 255} : kPureBlue);
      rgba.insert(rgba.end(), {c.red, c.green, c.blue, 255});
    }
  }
  return rgba;
}

TEST(TargetImages, ImageIsScaledToTheTargetWidthAtItsAspect) {
  test::TempDir folder;
  const std::string file = folder.File("target.png");
  ASSERT_TRUE(test::WritePng(file, 300, 150, Quadrants(300, 150)));
  CalibrationSetupStruct setup = TargetSetup(0, 40);
  // Copies at most one byte less than the field holds, so the zero set by TargetSetup remains as
  // terminator.
  std::strncpy(setup.targetFilename, file.c_str(), sizeof setup.targetFilename - 1);
  const auto image = LoadTargetImage(TargetFileName(setup));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 300);
  EXPECT_EQ(image->height, 150);

  PixelBuffer window(1024, 768, PixelFormat::Bgrx32);
  DrawTargetPicture(window, setup, 500, 400, &*image);
  test::SavePicturePng(window, "target_image_300x150_size40");
  // 40 x 20 pixels, top-left corner at (x - 20, y - 20); 20 x 10 per quadrant.
  struct Quadrant {
    Colour colour;
    PixelBox box;
  };
  // The height follows from the aspect, 40 * 150 / 300 = 20, but the upward offset is half the
  // target size, not half that height. The image thus fills rows 380 to 399, just above y = 400.
  const Quadrant quadrants[] = {{kPureRed, {480, 380, 500, 390}},
                                {Colour{0, 255, 0}, {500, 380, 520, 390}},
                                {kPureBlue, {480, 390, 500, 400}},
                                {Colour{255, 255, 255}, {500, 390, 520, 400}}};
  for (const Quadrant& q : quadrants) {
    const auto covered = CoverageOf(window, q.colour);
    EXPECT_EQ(covered.box, q.box);
    // A full 20 * 10 pixels of the pure colour means that scaling mixes no neighbouring colours at
    // the seams.
    EXPECT_EQ(covered.count, 200);
  }
  EXPECT_EQ(CoverageOf(window, Grey(kBackground)).count, 1024 * 768 - 800);

  // Half transparent: blended over the background grey.
  std::vector<uint8_t> half = Quadrants(2, 2);
  // Alpha is the fourth byte of each pixel, so the loop starts at 3.
  for (size_t i = 3; i < half.size(); i += 4) half[i] = 128;
  const TargetImage faint{2, 2, half};
  PixelBuffer blended(10, 10, PixelFormat::Bgrx32);
  blended.Fill(Grey(kBackground));
  DrawTargetImage(blended, faint, 0, 0, 2);
  // The red source pixel adds 255 * 128 / 255 = 128 to the red channel, and the grey behind leaves
  // 115 in each channel: 243, 115, 115.
  EXPECT_EQ(blended.PixelAt(0, 0), (Colour{243, 115, 115}));
}

TEST(TargetImages, MissingOversizedOrUnnamedFilesDrawTheBackgroundOnly) {
  test::TempDir folder;
  const std::string large = folder.File("large.ppm");
  {
    // Only the header is needed: the size is refused before any pixel.
    FILE* out = std::fopen(large.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("P6\n5000 10\n255\n", out);
    // Closing flushes the header to disk, which must happen before the loader opens the file.
    std::fclose(out);
  }
  EXPECT_FALSE(LoadTargetImage(large).has_value());
  EXPECT_FALSE(LoadTargetImage(folder.File("none.png")).has_value());
  EXPECT_FALSE(LoadTargetImage("").has_value());

  CalibrationSetupStruct setup = TargetSetup(0, 40);
  // With no zero in the field, the name has to be bounded by the field's size and is cut at 79
  // characters.
  std::memset(setup.targetFilename, 'a', sizeof setup.targetFilename);  // no terminator
  EXPECT_EQ(TargetFileName(setup), std::string(79, 'a'));

  PixelBuffer window(64, 64, PixelFormat::Bgrx32);
  // An image target without an image leaves plain background and does not fall back to a disc.
  DrawTargetPicture(window, setup, 32, 32, nullptr);
  EXPECT_EQ(CoverageOf(window, Grey(kBackground)).count, 64 * 64);
}

}  // namespace
}  // namespace tiravo
