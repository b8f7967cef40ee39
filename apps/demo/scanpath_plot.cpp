/*
 * Paints a picture of fixations in screen coordinates, shrunk by a whole divisor so that the
 * area's width fits the plot. DrawScanpath works from back to front, and each layer covers the one
 * before: paper, area, AOI outline, calibration crosses, joining lines, then circles with their
 * numbers. The key goes below the area and takes its circle sizes from FixationRadius too, so it
 * matches the plot. The divisor and origin used for drawing are returned with the picture.
 */
#include "scanpath_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "drawing/ellipse.h"
#include "text_drawing.h"

namespace tiravo::demo {
namespace {

constexpr int kMargin = 20;
constexpr int kKeyHeight = 64;    // below the area: the scale bar and the circle key
constexpr int kWidestArea = 960;  // plot pixels the area may take across
constexpr int kScaleBarScreenPixels = 200;

constexpr Colour kInk{0, 0, 0};
constexpr Colour kPath{120, 200, 255};
constexpr Colour kCircleRim{190, 80, 0};
constexpr Colour kCircleFill{255, 170, 40};
constexpr Colour kCalibrationMark{170, 170, 170};
constexpr Colour kAoiOutline{110, 200, 120};

// A line `thickness` pixels wide from (x0, y0) to (x1, y1), clipped.
void DrawLine(PixelBuffer& picture, int x0, int y0, int x1, int y1, int thickness, Colour colour) {
  // Bresenham's line in integers. dy is kept negative, so error holds the balance of both axes in
  // one number.
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1;
  const int stepY = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  // With thickness 2 the square at x0 covers x0 - 1 and x0.
  const int before = thickness / 2;
  for (;;) {
    picture.FillRect(x0 - before, y0 - before, x0 - before + thickness, y0 - before + thickness,
                     colour);
    // Tested after painting, so the end point is drawn and a line of no length still leaves one
    // square.
    if (x0 == x1 && y0 == y1) break;
    // Taken once, before error changes, so both tests see the same value and one pass can step
    // diagonally. From (0, 0) to (2, 1) the points are (0, 0), (1, 1), (2, 1).
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x0 += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y0 += stepY;
    }
  }
}

// A fixation's circle: a darker rim around the fill.
void DrawFixationCircle(PixelBuffer& picture, int x, int y, int radius) {
  // The + 1 makes the box 2 * radius + 1 wide, which centres it on the pixel (x, y).
  FillEllipse(picture, x - radius, y - radius, x + radius + 1, y + radius + 1, kCircleRim);
  const int inner = std::max(radius - 2, 1);
  FillEllipse(picture, x - inner, y - inner, x + inner + 1, y + inner + 1, kCircleFill);
}

void DrawCross(PixelBuffer& picture, int x, int y, Colour colour) {
  // Each arm spans 11 pixels, five on either side of the centre.
  picture.FillRect(x - 5, y, x + 6, y + 1, colour);
  picture.FillRect(x, y - 5, x + 1, y + 6, colour);
}

}  // namespace

int FixationRadius(double durationMs) {
  // The square root makes the circle's area, not its radius, grow roughly with the duration: 100
  // ms gives 11, 400 ms gives 19, 1000 ms gives 28. A negative duration counts as 0 and gives 3;
  // the cap of 60 is reached a little above 5 seconds.
  const double radius = 3.0 + 0.8 * std::sqrt(std::max(durationMs, 0.0));
  return static_cast<int>(std::min(radius, 60.0));
}

ScanpathPlot DrawScanpath(const std::vector<ScanpathFixation>& fixations, int areaWidth,
                          int areaHeight, const std::vector<ScreenPoint>& calibrationPoints,
                          const ScreenRect& aoi) {
  ScanpathPlot plot;
  areaWidth = std::clamp(areaWidth, 1, 16384);
  areaHeight = std::clamp(areaHeight, 1, 16384);
  // Division rounded up: a width of 1920 gives 2, 1921 gives 3. Only the width decides, and the
  // height is divided by the same number to keep the proportions.
  plot.divisor = std::max(1, (areaWidth + kWidestArea - 1) / kWidestArea);
  plot.left = kMargin;
  plot.top = kMargin;
  const int width = areaWidth / plot.divisor;
  const int height = areaHeight / plot.divisor;
  // The key's strip takes the place of a bottom margin.
  plot.picture =
      PixelBuffer(width + 2 * kMargin, kMargin + height + kKeyHeight, PixelFormat::Bgr24);
  PixelBuffer& picture = plot.picture;
  picture.Fill(kScanpathPaper);
  picture.FillRect(plot.left, plot.top, plot.left + width, plot.top + height, kScanpathArea);

  const auto plotX = [&](double x) {
    // The clamp keeps the rounded value within int and bounds the steps DrawLine takes to a
    // far-off point. It does not pull points into the area.
    return plot.left + static_cast<int>(std::lround(std::clamp(x, -1e6, 1e6) / plot.divisor));
  };
  const auto plotY = [&](double y) {
    return plot.top + static_cast<int>(std::lround(std::clamp(y, -1e6, 1e6) / plot.divisor));
  };
  const int aoiLeft = plotX(aoi.left), aoiTop = plotY(aoi.top);
  const int aoiRight = plotX(aoi.right), aoiBottom = plotY(aoi.bottom);
  picture.FillRect(aoiLeft, aoiTop, aoiRight + 1, aoiTop + 1, kAoiOutline);
  picture.FillRect(aoiLeft, aoiBottom, aoiRight + 1, aoiBottom + 1, kAoiOutline);
  picture.FillRect(aoiLeft, aoiTop, aoiLeft + 1, aoiBottom + 1, kAoiOutline);
  picture.FillRect(aoiRight, aoiTop, aoiRight + 1, aoiBottom + 1, kAoiOutline);
  DrawText(picture, aoiLeft + 4, aoiTop + 4, "AOI", kAoiOutline, 2);
  for (const ScreenPoint& point : calibrationPoints) {
    DrawCross(picture, plotX(point.x), plotY(point.y), kCalibrationMark);
  }
  // Starting at 1 pairs each fixation with the one before, so an empty or single-entry list draws
  // no line.
  for (size_t index = 1; index < fixations.size(); ++index) {
    DrawLine(picture, plotX(fixations[index - 1].x), plotY(fixations[index - 1].y),
             plotX(fixations[index].x), plotY(fixations[index].y), 2, kPath);
  }
  for (size_t index = 0; index < fixations.size(); ++index) {
    const int x = plotX(fixations[index].x);
    const int y = plotY(fixations[index].y);
    const int radius = FixationRadius(fixations[index].durationMs);
    DrawFixationCircle(picture, x, y, radius);
    // The order, where the circle has room for it.
    if (radius >= 9) {
      // A radius of 9 needs about 56 ms; shorter fixations stay without a number but still count
      // in the numbering.
      const std::string number = std::to_string(index + 1);
      // The glyphs are 7 pixels tall, so y - 3 centres them on the circle.
      DrawText(picture, x - TextWidth(number) / 2, y - 3, number, kInk);
    }
  }

  // The key: a scale bar in screen pixels, then circles of three durations.
  const int keyTop = plot.top + height + 14;
  // The bar shrinks with the plot: at divisor 2 it is 100 plot pixels long and still stands for
  // 200 on the screen.
  const int barLength = kScaleBarScreenPixels / plot.divisor;
  picture.FillRect(plot.left, keyTop + 8, plot.left + barLength, keyTop + 11, kInk);
  picture.FillRect(plot.left, keyTop + 3, plot.left + 2, keyTop + 16, kInk);
  picture.FillRect(plot.left + barLength - 2, keyTop + 3, plot.left + barLength, keyTop + 16, kInk);
  int x = plot.left + barLength + 10;
  // From here x is a pen position, moved on by the width that DrawText returns.
  x += DrawText(picture, x, keyTop + 3, std::to_string(kScaleBarScreenPixels) + " screen px", kInk,
                2);
  x += 30;
  for (const int durationMs : {100, 400, 1000}) {
    const int radius = FixationRadius(durationMs);
    DrawFixationCircle(picture, x + radius, keyTop + 10, radius);
    x += 2 * radius + 6;
    x += DrawText(picture, x, keyTop + 3, std::to_string(durationMs) + " ms", kInk, 2) + 24;
  }
  DrawText(picture, plot.left, keyTop + 30,
           std::to_string(fixations.size()) + " fixations, joined in order", kInk, 2);
  return plot;
}

}  // namespace tiravo::demo
