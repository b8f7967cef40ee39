/*
 * Builds six arrow shapes from two primitives, a right triangle filled column by column and the
 * buffer's rectangle fill. DrawArrowGlyph derives its measures from the size, has HeadHalves put
 * two triangles back to back at the anchor, then adds the shaft and, for two of the glyphs, a pair
 * of small flares. Neighbouring parts may share a row or column, which does no harm because they
 * are opaque and of one colour.
 */
#include "drawing/arrow_glyphs.h"

namespace tiravo {
namespace {

using Q = TriangleQuadrant;

// The two triangles of an arrow head that meet on the anchor's vertical.
void HeadHalves(PixelBuffer& buffer, int64_t x, int64_t y, int64_t width, int64_t height, Q first,
                Q second, Colour colour) {
  FillRightTriangle(buffer, x, y, width, height, first, colour);
  FillRightTriangle(buffer, x, y, width, height, second, colour);
}

}  // namespace

void FillRightTriangle(PixelBuffer& buffer, int64_t x0, int64_t y0, int64_t width, int64_t height,
                       TriangleQuadrant quadrant, Colour colour) {
  // Besides dropping empty shapes, this keeps the slope below from dividing by zero.
  if (width <= 0 || height <= 0) return;
  const bool toLeft = quadrant == Q::kLeftDown || quadrant == Q::kLeftUp;
  const bool downwards = quadrant == Q::kLeftDown || quadrant == Q::kRightDown;
  const double slope = static_cast<double>(height) / static_cast<double>(width);
  for (int64_t step = 0; step < width; ++step) {
    const int64_t column = toLeft ? x0 - step : x0 + step;
    // The run shortens by the slope with each column: width 10 and height 5 give 5, 4, 4, 3, 3, 2,
    // 2, 1, 1, 0, and the last one fills nothing.
    const auto extent = static_cast<int64_t>(slope * static_cast<double>(width - step));
    if (downwards) {
      buffer.FillRect(column, y0, column + 1, y0 + extent, colour);
    } else {
      // The bottom edge is exclusive, so the + 1 keeps row y0 in the upward run as well: extent 3
      // at y0 = 10 covers rows 8 to 10.
      buffer.FillRect(column, y0 - extent + 1, column + 1, y0 + 1, colour);
    }
  }
}

void DrawArrowGlyph(PixelBuffer& buffer, ArrowGlyph glyph, int64_t x, int64_t y, int size,
                    Colour colour) {
  const int64_t s = size;
  const int64_t half = size / 2;
  const int64_t quarter = size / 4;
  switch (glyph) {
    case ArrowGlyph::kUp:
      HeadHalves(buffer, x, y, s, s, Q::kLeftUp, Q::kRightUp, colour);
      buffer.FillRect(x - half, y, x + half, y + half, colour);
      break;
    case ArrowGlyph::kDown:
      HeadHalves(buffer, x, y, s, s, Q::kLeftDown, Q::kRightDown, colour);
      buffer.FillRect(x - half, y - half, x + half, y, colour);
      break;
    case ArrowGlyph::kLeft:
      HeadHalves(buffer, x, y, s, s, Q::kLeftUp, Q::kLeftDown, colour);
      buffer.FillRect(x, y - half, x + half, y + half, colour);
      break;
    case ArrowGlyph::kRight:
      HeadHalves(buffer, x, y, s, s, Q::kRightUp, Q::kRightDown, colour);
      buffer.FillRect(x - half, y - half, x, y + half, colour);
      break;
    case ArrowGlyph::kComeCloser: {
      const auto wide = static_cast<int64_t>(static_cast<double>(size) / 0.7);
      const auto flat = static_cast<int64_t>(static_cast<double>(size) * 0.7);
      // The bar's ends are truncated after x is added, so its halves can differ: size 20 at x =
      // 100 gives 86 and 113, 14 pixels to the left and 13 to the right.
      const auto barLeft = static_cast<int64_t>(static_cast<double>(x) - size / 1.5);
      const auto barRight = static_cast<int64_t>(static_cast<double>(x) + size / 1.5);
      HeadHalves(buffer, x, y, wide, flat, Q::kLeftUp, Q::kRightUp, colour);
      buffer.FillRect(barLeft, y, barRight, y + half, colour);
      // The flares stand on the row just below the shaft and rise along its sides; below size 4
      // the quarter is 0 and they vanish.
      FillRightTriangle(buffer, barLeft, y + half, quarter, half, Q::kLeftUp, colour);
      FillRightTriangle(buffer, barRight, y + half, quarter, half, Q::kRightUp, colour);
      break;
    }
    case ArrowGlyph::kMoveBack: {
      const auto wide = static_cast<int64_t>(static_cast<double>(size) / 0.7);
      const auto flat = static_cast<int64_t>(static_cast<double>(size) * 0.7);
      HeadHalves(buffer, x, y, wide, flat, Q::kLeftDown, Q::kRightDown, colour);
      buffer.FillRect(x - half, y - half, x + half, y, colour);
      FillRightTriangle(buffer, x - half, y, quarter, half, Q::kLeftUp, colour);
      FillRightTriangle(buffer, x + half, y, quarter, half, Q::kRightUp, colour);
      break;
    }
  }
}

}  // namespace tiravo
