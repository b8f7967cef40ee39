/*
 * Fills ellipses in two independent ways. FillEllipse solves the ellipse equation for each row and
 * hands the buffer one span, while DrawFilledEllipse walks half a turn in degrees and fills a
 * column at each new x it meets. Both limit their loops to the buffer first, so a huge shape costs
 * no more than its visible part.
 */
#include "drawing/ellipse.h"

#include <algorithm>
#include <cmath>

namespace tiravo {

void FillEllipse(PixelBuffer& buffer, int64_t left, int64_t top, int64_t right, int64_t bottom,
                 Colour colour) {
  if (right <= left || bottom <= top) return;
  const double centreX = (static_cast<double>(left) + static_cast<double>(right)) / 2.0;
  const double centreY = (static_cast<double>(top) + static_cast<double>(bottom)) / 2.0;
  const double radiusX = (static_cast<double>(right) - static_cast<double>(left)) / 2.0;
  const double radiusY = (static_cast<double>(bottom) - static_cast<double>(top)) / 2.0;
  const int64_t firstRow = std::max<int64_t>(top, 0);
  const int64_t endRow = std::min<int64_t>(bottom, buffer.Height());
  for (int64_t y = firstRow; y < endRow; ++y) {
    const double dy = (static_cast<double>(y) + 0.5 - centreY) / radiusY;
    // Row centres lie inside the box, so dy stays between -1 and 1; the check below keeps a
    // negative value from reaching the square root.
    const double room = 1.0 - dy * dy;
    if (room < 0.0) continue;
    const double halfWidth = radiusX * std::sqrt(room);
    // Pixel x is covered when its centre x + 0.5 lies within halfWidth.
    const auto first = static_cast<int64_t>(std::ceil(centreX - halfWidth - 0.5));
    const auto last = static_cast<int64_t>(std::floor(centreX + halfWidth - 0.5));
    // A 4 x 4 box at the origin has a half width of about 1.32 in row 0, which gives columns 1 and
    // 2, and 1.94 in row 1, which gives 0 to 3. A row that reaches no pixel centre ends up with an
    // empty span.
    buffer.FillSpan(y, std::max(first, left), std::min(last + 1, right), colour);
  }
}

void DrawFilledEllipse(PixelBuffer& buffer, int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                       Colour colour) {
  constexpr double kRadiansPerDegree = 3.14159 / 180.0;
  const int64_t xmin = std::max<int64_t>(cx - rx, 0);
  const int64_t ymin = std::max<int64_t>(cy - ry, 0);
  const int64_t xmax = std::min<int64_t>(cx + rx, buffer.Width());
  const int64_t ymax = std::min<int64_t>(cy + ry, buffer.Height());
  bool anyColumn = false;
  int64_t previousColumn = 0;
  for (int degree = 0; degree < 180; ++degree) {
    const double a = degree * kRadiansPerDegree;
    const double halfTurn = 180 * kRadiansPerDegree;
    const int64_t x = TruncateCoordinate(static_cast<double>(cx) + rx * std::cos(a + halfTurn));
    // x moves from left to right, so comparing with the last column finds repeats, and the first
    // degree to land on a column sets its height. With centre (100, 100) and radii 50, degree 44
    // fills rows 65 to 133 of column 64 and degree 45 is skipped. The flag is needed because 0 is
    // itself a valid column.
    if ((anyColumn && x == previousColumn) || x >= xmax || x < xmin) continue;
    anyColumn = true;
    previousColumn = x;
    const int64_t y1 =
        std::max(TruncateCoordinate(static_cast<double>(cy) + ry * std::sin(a + halfTurn)), ymin);
    const int64_t y2 =
        std::min(TruncateCoordinate(static_cast<double>(cy) + ry * std::sin(a)), ymax);
    for (int64_t y = y1; y < y2; ++y) buffer.SetPixel(x, y, colour);
  }
}

}  // namespace tiravo
