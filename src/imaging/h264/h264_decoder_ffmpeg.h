// H264Decoder on FFmpeg's H.264 decoder, with the picture converted to
// 24-bit blue-green-red by libswscale. Slice threads only: frame threads
// would hold pictures back by several frames. The FFmpeg objects are made
// once and reused for every unit; the scaling context follows the picture
// size. Not thread-safe: one thread decodes. A build without FFmpeg for its
// target (TIRAVO_WITH_FFMPEG off) has the same class without a codec: every
// unit fails and no picture is handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/h264/h264_decoder.h"
#include "imaging/h264/h264_parser.h"
#include "log/api_logger.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace tiravoapi {

// False when this build has no H.264 codec (no FFmpeg for its target): every
// unit then fails to decode.
bool H264DecodingAvailable();

// Keeps FFmpeg's libraries loaded until the process ends: they allocate
// when they are loaded and never free it, so a caller that loads and
// unloads this library would otherwise lose that memory at every cycle.
// Called once when the library is loaded; nothing without FFmpeg.
void KeepFfmpegLoaded();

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
  // Decodes one padded unit into decodedFrame_; false when it gave no
  // whole picture (an error, a concealed picture, or none at all).
  bool decodeFrame(const std::uint8_t* data, std::size_t length);
  // Width * height * 3 of the decoded picture.
  std::size_t decodedPictureBytes() const;
  int decodedWidth() const;
  int decodedHeight() const;
  // Converts the decoded picture into `destination`, which holds
  // decodedPictureBytes(). False when the conversion failed.
  bool convertDecodedFrame(std::span<std::uint8_t> destination);
  std::unique_ptr<ApiVideoFramePicture> convertAvFrameToKorvaldVideoFramePicture();

  void step(const char* text) const;
  void debugLine(const char* text) const;
  void debugNumber(const char* text, long long number) const;

 private:
  // The codec's part (h264_decoder_ffmpeg.cpp, or
  // h264_decoder_unavailable.cpp without FFmpeg).
  void codecInit();
  void release();
  // Decodes the chosen input into decodedFrame_; true for a whole picture.
  // `result` is the codec's result, for the debug lines.
  bool decodeInput(const std::uint8_t* input, std::size_t length, int& result);

  tiravo::ApiLogger* logger_;
  int debug_;
  int sliceThreads_;
  const AVCodec* codec_ = nullptr;
  AVCodecContext* context_ = nullptr;
  AVFrame* decodedFrame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaling_ = nullptr;
  H264Parser parser_;
  std::uint64_t decodedFrames_ = 0;
  std::uint64_t failedFrames_ = 0;
};

}  // namespace tiravoapi
