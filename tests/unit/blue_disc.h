// Finding the gaze disc (pure blue) in what a monitor window shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiravo::test {

struct BlueDisc {
  int count = 0;   // pure blue pixels
  double x = 0.0;  // their centre
  double y = 0.0;
};

// In BGRX rows of width x 4 bytes.
inline BlueDisc FindBlueDisc(const std::vector<std::uint8_t>& bgrx, int width, int height) {
  BlueDisc disc;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = bgrx.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      if (p[0] != 255 || p[1] != 0 || p[2] != 0) continue;
      ++disc.count;
      disc.x += x + 0.5;
      disc.y += y + 0.5;
    }
  }
  if (disc.count > 0) {
    disc.x /= disc.count;
    disc.y /= disc.count;
  }
  return disc;
}

}  // namespace tiravo::test
