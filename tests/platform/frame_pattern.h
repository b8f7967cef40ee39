// A test picture whose every pixel differs from its neighbours, so that a
// shifted, cut or mixed-up copy shows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window_system.h"

namespace tiravo::test {

class FramePattern {
 public:
  // `seed` makes different pictures of one size; `stride` ≥ width × 4.
  FramePattern(int width, int height, int seed, int stride)
      : width_(width),
        height_(height),
        stride_(stride),
        bytes_(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0xEE) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t* pixel = bytes_.data() + Offset(x, y);
        pixel[0] = static_cast<std::uint8_t>(x * 7 + seed * 31);        // blue
        pixel[1] = static_cast<std::uint8_t>(y * 13 + seed * 17);       // green
        pixel[2] = static_cast<std::uint8_t>((x ^ y) * 5 + seed * 61);  // red
        pixel[3] = 0;
      }
    }
  }

  platform::FrameView View() const { return {bytes_.data(), width_, height_, stride_}; }

  // The pixel at (x, y) as 0xRRGGBB.
  std::uint32_t PixelAt(int x, int y) const {
    const std::uint8_t* pixel = bytes_.data() + Offset(x, y);
    return std::uint32_t{pixel[2]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[0];
  }

 private:
  std::size_t Offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_) +
           static_cast<std::size_t>(x) * 4;
  }

  int width_;
  int height_;
  int stride_;
  std::vector<std::uint8_t> bytes_;
};

// The pixels (colour bytes only) of `other`, BGRX rows of `otherStride`
// bytes, that differ from the pattern's.
inline int CountDifferences(const FramePattern& pattern, const std::vector<std::uint8_t>& other,
                            int otherStride) {
  const platform::FrameView view = pattern.View();
  int differences = 0;
  for (int y = 0; y < view.height; ++y) {
    for (int x = 0; x < view.width; ++x) {
      const std::uint8_t* pixel =
          other.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(otherStride) +
          static_cast<std::size_t>(x) * 4;
      const std::uint32_t rgb =
          std::uint32_t{pixel[2]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[0];
      if (rgb != pattern.PixelAt(x, y)) ++differences;
    }
  }
  return differences;
}

}  // namespace tiravo::test
