/*
 * Loads a picture file into RGBA memory and draws it scaled by nearest pixel with alpha blending.
 * LoadTargetImage checks the size from the file's header before it decodes, and DrawTargetImage
 * relies on rgba holding width x height x 4 bytes, as the loader leaves it.
 */
#include "drawing/target_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif

namespace tiravo {

std::optional<TargetImage> LoadTargetImage(const std::string& fileName) {
  int width = 0;
  int height = 0;
  int channels = 0;
  if (fileName.empty() || !stbi_info(fileName.c_str(), &width, &height, &channels)) return {};
  if (width < 1 || height < 1 || width > kMaxTargetImageSide || height > kMaxTargetImageSide) {
    return {};
  }
  // The 4 asks for RGBA whatever the file holds, which the byte count below depends on; the
  // deleter frees the pixels on every return.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load(fileName.c_str(), &width, &height, &channels, 4), stbi_image_free);
  // The file may have changed between the two reads: check the size again.
  if (!pixels || width < 1 || height < 1 || width > kMaxTargetImageSide ||
      height > kMaxTargetImageSide) {
    return {};
  }
  TargetImage image;
  image.width = width;
  image.height = height;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  image.rgba.assign(pixels.get(), pixels.get() + bytes);
  return image;
}

namespace {

uint8_t Blend(uint8_t over, uint8_t under, uint8_t alpha) {
  // Adding 127 rounds to the nearest value: 200 over 100 at alpha 128 gives 38427 / 255 = 150.
  // Alpha 0 and 255 return the lower and upper value exactly.
  return static_cast<uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

}  // namespace

void DrawTargetImage(PixelBuffer& buffer, const TargetImage& image, int64_t left, int64_t top,
                     int64_t width) {
  if (image.width < 1 || image.height < 1 || width < 1) return;
  const int64_t height = width * image.height / image.width;
  // A very wide image can scale to no rows at all, and height is a divisor below.
  if (height < 1) return;
  const int64_t x0 = std::max<int64_t>(left, 0);
  const int64_t x1 = std::min<int64_t>(left + width, buffer.Width());
  const int64_t y0 = std::max<int64_t>(top, 0);
  const int64_t y1 = std::min<int64_t>(top + height, buffer.Height());
  for (int64_t y = y0; y < y1; ++y) {
    // Doubling keeps the half-pixel centre in integers: 4 image rows drawn 2 tall take rows 1 and
    // 3. Since y - top stays below height, the result stays below image.height.
    const int64_t sourceY = ((y - top) * 2 + 1) * image.height / (height * 2);
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t sourceX = ((x - left) * 2 + 1) * image.width / (width * 2);
      const uint8_t* p = image.rgba.data() + (sourceY * image.width + sourceX) * 4;
      const Colour under = buffer.PixelAt(x, y);
      buffer.SetPixel(x, y,
                      Colour{Blend(p[0], under.red, p[3]), Blend(p[1], under.green, p[3]),
                             Blend(p[2], under.blue, p[3])});
    }
  }
}

}  // namespace tiravo
