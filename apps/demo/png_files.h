// The demo's pictures as PNG files: the library's pictures and the demo's
// own plots, both held in pixel buffers.
#pragma once

#include <filesystem>
#include <optional>

#include "TiravoAPI.h"
#include "drawing/pixel_buffer.h"

namespace tiravo::demo {

// A copy of a picture the library handed out (24 bits per pixel, blue,
// green, red, rows without padding). Nothing when the record holds no
// picture or its byte count is smaller than its sides need.
std::optional<PixelBuffer> CopyLibraryPicture(const ImageStruct& image);

// The same for an 8-bit grey picture (one byte per pixel, the eye camera's).
std::optional<PixelBuffer> CopyLibraryGreyPicture(const ImageStruct& image);

// Writes the picture as an RGB PNG file; true when it was written.
bool WritePng(const std::filesystem::path& file, const PixelBuffer& picture);

}  // namespace tiravo::demo
