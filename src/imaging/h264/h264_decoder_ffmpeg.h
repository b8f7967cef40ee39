// H264Decoder on the H.264 codec of platform/h264.h (FFmpeg's decoder, the
// picture converted to 24-bit blue-green-red): the unit is parsed, the
// codec fed the unit or its slice alone, and the picture handed out. A build
// without FFmpeg for its target (TIRAVO_WITH_FFMPEG off) has a codec that
// fails every unit, so no picture is handed out. Not thread-safe: one thread
// decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "imaging/h264/decoder_log.h"
#include "imaging/h264/h264_decoder.h"
#include "imaging/h264/h264_parser.h"
#include "log/api_logger.h"
#include "platform/h264.h"

namespace tiravoapi {

// Keeps FFmpeg's libraries loaded until the process ends (see
// platform::KeepH264CodecLoaded); called once when the library is loaded.
inline void KeepFfmpegLoaded() { tiravo::platform::KeepH264CodecLoaded(); }

class H264DecoderFFmpeg : public H264Decoder {
 public:
  // `logger` and `debug` are for diagnosis; the library gives neither.
  // `sliceThreads`: 1 decodes on the calling thread alone, 0 lets FFmpeg
  // choose the number of slice threads.
  explicit H264DecoderFFmpeg(tiravo::ApiLogger* logger = nullptr, int debug = 0,
                             int sliceThreads = 1);
  ~H264DecoderFFmpeg() override;
  H264DecoderFFmpeg(const H264DecoderFFmpeg&) = delete;
  H264DecoderFFmpeg& operator=(const H264DecoderFFmpeg&) = delete;

  std::unique_ptr<ApiVideoFramePicture> decodeCompletePaddedPacket(const std::uint8_t* data,
                                                                   std::size_t length) override;
  void resetDecoder() override;

  std::uint64_t decodedFrames() const { return decodedFrames_; }
  std::uint64_t failedFrames() const { return failedFrames_; }
  const H264Parser& parser() const { return parser_; }

 protected:
  // Decodes one padded unit; false when it gave no whole picture (an error,
  // a concealed picture, or none at all).
  bool decodeFrame(const std::uint8_t* data, std::size_t length);
  // Width * height * 3 of the decoded picture.
  std::size_t decodedPictureBytes() const;
  int decodedWidth() const;
  int decodedHeight() const;
  // Converts the decoded picture into `destination`, which holds
  // decodedPictureBytes(). False when the conversion failed.
  bool convertDecodedFrame(std::span<std::uint8_t> destination);
  std::unique_ptr<ApiVideoFramePicture> convertAvFrameToKorvaldVideoFramePicture();

 private:
  // Makes the codec, and frees it.
  void codecInit();
  void release();

  tiravo::DecoderLog log_;
  int sliceThreads_;
  std::optional<tiravo::platform::H264Codec> codec_;
  H264Parser parser_;
  std::uint64_t decodedFrames_ = 0;
  std::uint64_t failedFrames_ = 0;
};

}  // namespace tiravoapi
