// Reading drawn pictures back in the drawing tests.
#pragma once

#include <algorithm>
#include <ostream>

#include "drawing/pixel_buffer.h"

namespace tiravo::test {

// The calibration set-up's default grey levels, which the pictures use.
inline constexpr int kForeground = 250;
inline constexpr int kBackground = 230;

// Pixels (left, top) up to but not including (right, bottom); all zero
// when no pixel matched.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const PixelBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PixelBox& box) {
  return out << "(" << box.left << ", " << box.top << ")..(" << box.right << ", " << box.bottom
             << ")";
}

// The smallest box around the pixels of that colour, and their count.
struct Coverage {
  PixelBox box;
  int count = 0;
};

inline Coverage CoverageOf(const PixelBuffer& picture, Colour colour) {
  Coverage result;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      if (!(picture.PixelAt(x, y) == colour)) continue;
      PixelBox& b = result.box;
      if (result.count++ == 0) {
        b = {x, y, x + 1, y + 1};
      } else {
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1),
             std::max(b.bottom, y + 1)};
      }
    }
  }
  return result;
}

}  // namespace tiravo::test
