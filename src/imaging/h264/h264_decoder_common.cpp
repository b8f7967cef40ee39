// The parts of H264DecoderFFmpeg that are the same with and without FFmpeg
// in the build: the unit's parsing and dump, the choice of the decoder's
// input, the picture object and the log lines. The codec itself is in
// h264_decoder_ffmpeg.cpp, or h264_decoder_unavailable.cpp without FFmpeg.
#include <atomic>
#include <string>

#include "imaging/h264/h264_decoder_ffmpeg.h"
#include "imaging/h264/stream_dump.h"

namespace tiravoapi {
namespace {

// The glasses' user data is long when it carries frame information; the
// slice is then decoded by itself.
constexpr std::size_t kLongUserData = 27;

// The decoder's input dump is truncated on the first write of the process.
std::atomic<bool> g_dumpStarted{false};

}  // namespace

H264DecoderFFmpeg::H264DecoderFFmpeg(tiravo::ApiLogger* logger, int debug, int sliceThreads)
    : logger_(logger), debug_(debug), sliceThreads_(sliceThreads < 0 ? 1 : sliceThreads) {
  step("H264DecoderFFmpeg Constructor start");
  codecInit();
  step("H264DecoderFFmpeg Constructor end");
}

H264DecoderFFmpeg::~H264DecoderFFmpeg() { release(); }

void H264DecoderFFmpeg::resetDecoder() {
  step("H264DecoderFFmpeg resetDecoder Function start");
  release();
  codecInit();
  step("H264DecoderFFmpeg resetDecoder Function end");
}

bool H264DecoderFFmpeg::decodeFrame(const std::uint8_t* data, std::size_t length) {
  debugLine("DEBUG_SCENE_VIDEO_DECODER: Start decodeCompletePaddedPacket Function");
  if (debug_ == 1) {
    DumpStream("NOXVideo_decoder.h264", data, length, !g_dumpStarted.exchange(true));
  }
  parser_.parse(data, length);

  const std::uint8_t* input = data;
  std::size_t inputLength = length;
  if (parser_.userDataPayload().length > kLongUserData && parser_.slice().present() &&
      !parser_.parameterSets().present()) {
    const auto slice = parser_.alignedSlice(data, kPacketPaddingSize);
    input = slice.data();
    inputLength = slice.size();
  }

  int result = 0;
  const bool whole = decodeInput(input, inputLength, result);
  debugNumber("DEBUG_SCENE_VIDEO_DECODER: decodeCompletePaddedPacket Function: decoded bytes: ",
              result);
  if (!whole) {
    ++failedFrames_;
    debugNumber(
        "DEBUG_SCENE_VIDEO_DECODER: End decodeCompletePaddedPacket Function: Decode Failed: ",
        result);
    return false;
  }
  ++decodedFrames_;
  return true;
}

std::size_t H264DecoderFFmpeg::decodedPictureBytes() const {
  return static_cast<std::size_t>(decodedWidth()) * static_cast<std::size_t>(decodedHeight()) * 3;
}

std::unique_ptr<ApiVideoFramePicture>
H264DecoderFFmpeg::convertAvFrameToKorvaldVideoFramePicture() {
  debugLine("DEBUG_SCENE_VIDEO_DECODER: Start convertAvFrameToKorvaldVideoFramePicture Function");
  auto picture = std::make_unique<ApiVideoFramePicture>();
  picture->width = decodedWidth();
  picture->height = decodedHeight();
  picture->byteCount = decodedPictureBytes();
  picture->pixels.resize(decodedPictureBytes());
  if (!convertDecodedFrame(picture->pixels)) {
    debugLine(
        "m_DEBUG_SCENE_VIDEO_DECODER: Error in decodeCompletePaddedPacket Function: convert "
        "picture");
    return nullptr;
  }
  debugLine("DEBUG_SCENE_VIDEO_DECODER: End convertAvFrameToKorvaldVideoFramePicture Function");
  return picture;
}

std::unique_ptr<ApiVideoFramePicture> H264DecoderFFmpeg::decodeCompletePaddedPacket(
    const std::uint8_t* data, std::size_t length) {
  if (!decodeFrame(data, length)) return nullptr;
  auto picture = convertAvFrameToKorvaldVideoFramePicture();
  if (!picture) {
    ++failedFrames_;
    return nullptr;
  }
  debugLine("DEBUG_SCENE_VIDEO_DECODER: End decodeCompletePaddedPacket Function");
  return picture;
}

void H264DecoderFFmpeg::step(const char* text) const {
  if (logger_ != nullptr) logger_->LogMask(tiravo::log_mask::kSteps, text);
}

void H264DecoderFFmpeg::debugLine(const char* text) const {
  if (logger_ != nullptr && debug_ == 1) logger_->LogAny(text);
}

void H264DecoderFFmpeg::debugNumber(const char* text, long long number) const {
  if (logger_ != nullptr && debug_ == 1)
    logger_->LogAny(std::string(text) + std::to_string(number));
}

}  // namespace tiravoapi
