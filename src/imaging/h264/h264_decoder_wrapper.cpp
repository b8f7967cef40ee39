/*
 * Decodes a unit through the base class and puts the pixels into the caller's memory, either a
 * span of fixed size or a vector resized to fit. Both ways run decodeFrame first, since the
 * picture's size is known only afterwards, and end in logDecodedSize, which builds the returned
 * size.
 */
#include "imaging/h264/h264_decoder_wrapper.h"

#include <algorithm>
#include <cstdio>

namespace tiravo {

H264DecoderWrapper::H264DecoderWrapper(ApiLogger* logger, int debug, int sliceThreads)
    : H264DecoderWrapper(DecoderLog(logger, debug), sliceThreads) {}

// The base gets no logger and debug 0, which also keeps its stream dump off, whatever this sink's
// switch says.
H264DecoderWrapper::H264DecoderWrapper(DecoderLog log, int sliceThreads)
    : H264DecoderFFmpeg(nullptr, 0, sliceThreads), log_(log) {}

std::optional<DecodedFrameSize> H264DecoderWrapper::decodeToBuffer(
    const std::uint8_t* data, std::size_t length, std::span<std::uint8_t> destination) {
  if (!decodeFrame(data, length)) return std::nullopt;
  const std::size_t bytes = decodedPictureBytes();
  if (destination.size() >= bytes) {
    // The usual case: converted straight into the caller's buffer.
    if (!convertDecodedFrame(destination.first(bytes))) return std::nullopt;
  } else {
    // A short buffer gets the top of the picture by way of a temporary one: 1280 x 960 needs
    // 3686400 bytes, so 1920000 bytes receive the first 500 rows. The returned size is still the
    // full picture's.
    const auto picture = convertAvFrameToKorvaldVideoFramePicture();
    if (!picture) return std::nullopt;
    std::copy_n(picture->pixels.begin(), destination.size(), destination.begin());
  }
  return logDecodedSize(bytes);
}

std::optional<DecodedFrameSize> H264DecoderWrapper::decodeToVector(
    const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& destination,
    std::size_t maxBytes) {
  if (!decodeFrame(data, length)) return std::nullopt;
  const std::size_t bytes = decodedPictureBytes();
  // The codec has already taken the unit in; only the output is dropped, and `destination` keeps
  // its old contents.
  if (bytes > maxBytes) return std::nullopt;
  destination.resize(bytes);
  if (!convertDecodedFrame(destination)) return std::nullopt;
  return logDecodedSize(bytes);
}

DecodedFrameSize H264DecoderWrapper::logDecodedSize(std::size_t bytes) const {
  const DecodedFrameSize size{decodedWidth(), decodedHeight()};
  if (log_.debugSwitchOn()) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "DEBUG_SCENE_VIDEO_DECODER: decoded image height: %i width: %i size: %llu",
                  size.height, size.width, static_cast<unsigned long long>(bytes));
    log_.debug(line);
  }
  return size;
}

}  // namespace tiravo
