// The H.264 codec of a build without FFmpeg for its target: it decodes
// nothing, so every unit fails as with a codec that could not be set up, and
// no picture is ever handed out (the scene video stream logs why).
#include <utility>

#include "platform/h264.h"

namespace tiravo::platform {

struct H264Codec::State {};

bool H264DecodingAvailable() { return false; }

void KeepH264CodecLoaded() {}

H264Codec::H264Codec(int, DebugLines debugLines) : debugLines_(std::move(debugLines)) {}

H264Codec::~H264Codec() = default;

bool H264Codec::decode(const std::uint8_t*, std::size_t, int& codecResult) {
  codecResult = -1;
  return false;
}

int H264Codec::width() const { return 0; }

int H264Codec::height() const { return 0; }

bool H264Codec::convert(std::span<std::uint8_t>) { return false; }

}  // namespace tiravo::platform
