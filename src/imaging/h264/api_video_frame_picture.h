// One decoded scene frame: width x height pixels of three bytes (blue,
// green, red), rows top to bottom, no padding between rows.
#pragma once

#include <cstdint>
#include <vector>

namespace tiravoapi {

struct ApiVideoFramePicture {
  int width = 0;
  int height = 0;
  std::uint64_t byteCount = 0;  // width * height * 3
  std::vector<std::uint8_t> pixels;
};

}  // namespace tiravoapi
