// JPEG pictures of the ORM scene camera, decoded straight to 24-bit pixels
// (blue, green, red), rows top to bottom without padding.
#pragma once

#include <cstdint>
#include <span>

namespace tiravo {

// Decodes `jpeg` into `destination`, which must hold exactly width * height
// * 3 bytes. False, with `destination` unspecified, when the data is no
// JPEG picture or the picture is not width x height.
bool DecodeJpegToBgr(std::span<const std::uint8_t> jpeg, int width, int height,
                     std::span<std::uint8_t> destination);

}  // namespace tiravo
