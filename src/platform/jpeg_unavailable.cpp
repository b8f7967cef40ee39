// The JPEG decoder of a build without TurboJPEG for its target: it decodes
// nothing, so JPEG pictures are dropped (and logged by their streams), never
// replaced by a made-up picture.
#include "platform/jpeg.h"

namespace tiravo::platform {

bool JpegDecodingAvailable() { return false; }

JpegDecoder::JpegDecoder() = default;

JpegDecoder::~JpegDecoder() = default;

bool JpegDecoder::Decode(std::span<const std::uint8_t>, int, int, JpegPixels,
                         std::span<std::uint8_t>) {
  return false;
}

}  // namespace tiravo::platform
