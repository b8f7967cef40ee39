// Image targets: a picture file loaded once and drawn scaled into a target
// window. The file is outside input: pictures wider or taller than
// kMaxTargetImageSide are refused before they are decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/pixel_buffer.h"

namespace tiravo {

inline constexpr int kMaxTargetImageSide = 4096;

struct TargetImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom, red, green, blue, alpha
};

// Any picture format stb_image reads (PNG, JPEG, BMP, GIF, PNM, TGA, ...);
// nothing when the file is missing, unreadable or too large.
std::optional<TargetImage> LoadTargetImage(const std::string& fileName);

// Draws the image into the rectangle with its top-left corner at (left,
// top), `width` pixels wide and trunc(width x image height / image width)
// tall, clipped to the buffer. Each pixel takes the image pixel under its
// centre; the image's alpha blends it over what the buffer holds. Nothing
// when the rectangle is empty.
void DrawTargetImage(PixelBuffer& buffer, const TargetImage& image, int64_t left, int64_t top,
                     int64_t width);

}  // namespace tiravo
