// The scene video's decoder: H264DecoderFFmpeg that decodes straight into a
// caller's pixel buffer. Its own log sink (the base class's stays silent)
// takes the scene video decoder's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/h264/decoder_log.h"
#include "imaging/h264/h264_decoder_ffmpeg.h"

namespace tiravo {

struct DecodedFrameSize {
  int width = 0;
  int height = 0;
};

class H264DecoderWrapper : public tiravoapi::H264DecoderFFmpeg {
 public:
  explicit H264DecoderWrapper(ApiLogger* logger = nullptr, int debug = 0, int sliceThreads = 1);
  explicit H264DecoderWrapper(DecoderLog log, int sliceThreads = 1);

  const DecoderLog& log() const { return log_; }
  // Replaces the sink given at construction.
  void setLog(DecoderLog log) { log_ = log; }

  // Decodes one padded unit (see decodeCompletePaddedPacket) and writes its
  // picture into `destination`: at most destination.size() bytes. The
  // picture's size, or nothing when the unit gave no picture.
  std::optional<DecodedFrameSize> decodeToBuffer(const std::uint8_t* data, std::size_t length,
                                                 std::span<std::uint8_t> destination);
  // The same into `destination` resized to the picture, whatever size it
  // has, as long as it has at most `maxBytes` (else nothing is converted and
  // nothing returned).
  std::optional<DecodedFrameSize> decodeToVector(const std::uint8_t* data, std::size_t length,
                                                 std::vector<std::uint8_t>& destination,
                                                 std::size_t maxBytes);

 private:
  DecodedFrameSize logDecodedSize(std::size_t bytes) const;

  DecoderLog log_;
};

}  // namespace tiravo
