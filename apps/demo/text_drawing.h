// Short labels drawn into pixel buffers with stb's tiny vector font (glyphs
// 7 pixels tall at scale 1, built from rectangles).
#pragma once

#include <string>

#include "drawing/pixel_buffer.h"

namespace tiravo::demo {

// Draws `text` (one line, printable ASCII) with its top left at (left,
// top), each font pixel `scale` x `scale` picture pixels; clipped to the
// picture. Returns the width drawn, in picture pixels.
int DrawText(PixelBuffer& picture, int left, int top, const std::string& text, Colour colour,
             int scale = 1);

// The width DrawText takes for `text`, in picture pixels.
int TextWidth(const std::string& text, int scale = 1);

}  // namespace tiravo::demo
