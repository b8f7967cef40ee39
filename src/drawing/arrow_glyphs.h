// The arrows of the tracking monitor, drawn from filled right triangles and
// rectangles in one colour. Every write is clipped to the buffer.
#pragma once

#include <cstdint>

#include "drawing/pixel_buffer.h"

namespace tiravo {

// Where the legs of a right triangle run from its right angle.
enum class TriangleQuadrant {
  kLeftDown = 0,
  kRightDown = 1,
  kLeftUp = 2,
  kRightUp = 3,
};

// The right triangle with its right angle at (x0, y0), a horizontal leg of
// `width` and a vertical leg of `height` pixels in the quadrant's
// directions: each column's run starts on the horizontal leg and ends at the
// hypotenuse, whose distance from the leg is height / width times the
// column's distance from the far end of the horizontal leg, truncated.
void FillRightTriangle(PixelBuffer& buffer, int64_t x0, int64_t y0, int64_t width, int64_t height,
                       TriangleQuadrant quadrant, Colour colour);

enum class ArrowGlyph {
  kUp = 0,
  kDown = 1,
  kLeft = 2,
  kRight = 3,
  kComeCloser = 4,
  kMoveBack = 5,
};

// One arrow glyph of `size` pixels anchored at (x, y): the head's base runs
// through the anchor, the shaft lies on the other side of it.
void DrawArrowGlyph(PixelBuffer& buffer, ArrowGlyph glyph, int64_t x, int64_t y, int size,
                    Colour colour);

}  // namespace tiravo
