// Filled ellipses, by the two rules the library draws them with.
#pragma once

#include <cstdint>

#include "drawing/pixel_buffer.h"

namespace tiravo {

// The ellipse inscribed in the box from (left, top) up to but not including
// (right, bottom), filled in one colour, as a window's Ellipse call with a
// pen and brush of that colour covers it: exactly the pixels whose centres
// lie inside or on the ellipse, so the covered pixels reach every edge of
// the box and none lies outside it. Nothing when the box is empty.
void FillEllipse(PixelBuffer& buffer, int64_t left, int64_t top, int64_t right, int64_t bottom,
                 Colour colour);

// The accuracy picture's ellipse around (cx, cy) with radii (rx, ry): one
// column per degree of a half turn, each filled between the ellipse's upper
// and lower edge, clipped to the buffer. Columns run from cx - rx up to but
// not including cx + rx; with one-degree steps an ellipse wider than about
// 115 pixels leaves single columns unfilled.
void DrawFilledEllipse(PixelBuffer& buffer, int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                       Colour colour);

}  // namespace tiravo
