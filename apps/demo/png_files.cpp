/*
 * Moves pictures between the library's records and PNG files by way of pixel buffers the demo
 * owns, so a copy stays usable when the library replaces its own buffer. Both copy functions check
 * the record's pointer, sides and byte count before they read a byte, and give nothing when a
 * check fails.
 */
#include "png_files.h"

#include <cstdint>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
#else
#include <stb_image_write.h>
#endif

namespace tiravo::demo {

std::optional<PixelBuffer> CopyLibraryPicture(const ImageStruct& image) {
  if (image.imageBuffer == nullptr || image.imageWidth < 1 || image.imageHeight < 1) {
    return std::nullopt;
  }
  // Widened before multiplying: 40000 x 30000 x 3 is 3,600,000,000, more than a 32-bit int holds.
  const int64_t needed = int64_t{image.imageWidth} * image.imageHeight * 3;
  if (needed > kMaxPictureBytes || image.imageSize < needed) return std::nullopt;
  PixelBuffer copy(image.imageWidth, image.imageHeight, PixelFormat::Bgr24);
  // The flat copy below relies on equal byte counts, which rules out row padding in the buffer.
  if (copy.Empty() || static_cast<int64_t>(copy.ByteSize()) != needed) return std::nullopt;
  std::copy(image.imageBuffer, image.imageBuffer + needed, copy.Bytes());
  return copy;
}

std::optional<PixelBuffer> CopyLibraryGreyPicture(const ImageStruct& image) {
  if (image.imageBuffer == nullptr || image.imageWidth < 1 || image.imageHeight < 1) {
    return std::nullopt;
  }
  const int64_t needed = int64_t{image.imageWidth} * image.imageHeight;
  // The source has one byte per pixel but the copy three, so the limit applies to the tripled
  // count: 640 x 480 reads 307,200 bytes and fills 921,600.
  if (needed * 3 > kMaxPictureBytes || image.imageSize < needed) return std::nullopt;
  PixelBuffer copy(image.imageWidth, image.imageHeight, PixelFormat::Bgr24);
  if (copy.Empty()) return std::nullopt;
  for (int y = 0; y < image.imageHeight; ++y) {
    for (int x = 0; x < image.imageWidth; ++x) {
      const uint8_t grey = image.imageBuffer[int64_t{y} * image.imageWidth + x];
      copy.SetPixel(x, y, Colour{grey, grey, grey});
    }
  }
  return copy;
}

bool WritePng(const std::filesystem::path& file, const PixelBuffer& picture) {
  if (picture.Empty()) return false;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(picture.Width()) * picture.Height() * 3);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Colour colour = picture.PixelAt(x, y);
      // The PNG writer expects red first, whatever the buffer's order.
      rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
    }
  }
  return stbi_write_png(file.c_str(), picture.Width(), picture.Height(), 3, rgb.data(),
                        picture.Width() * 3) != 0;
}

}  // namespace tiravo::demo
