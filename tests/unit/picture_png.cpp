/*
 * Copies a drawn PixelBuffer row by row, from y = 0, into a packed RGBA buffer, which
 * stb_image_write then encodes.
 */
#include "picture_png.h"

#include <filesystem>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
#else
#include <stb_image_write.h>
#endif

namespace tiravo::test {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // The cast comes first so that the product is formed in size_t, not int. A 2 x 3 image needs 24
  // bytes; a longer buffer passes and its tail is ignored.
  if (width < 1 || height < 1 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    return false;
  }
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

void SavePicturePng(const PixelBuffer& picture, const std::string& name) {
  std::error_code error;
  // With an error_code a failure does not throw.
  std::filesystem::create_directories("pictures", error);
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(picture.Width()) * picture.Height() * 4);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Colour c = picture.PixelAt(x, y);
      rgba.insert(rgba.end(), {c.red, c.green, c.blue, 255});
    }
  }
  WritePng("pictures/" + name + ".png", picture.Width(), picture.Height(), rgba);
}

}  // namespace tiravo::test
