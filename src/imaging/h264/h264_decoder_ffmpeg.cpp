#include "imaging/h264/h264_decoder_ffmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <climits>
#include <string>

#include "imaging/h264/stream_dump.h"
#include "platform/shared_library.h"

namespace tiravoapi {
namespace {

// The glasses' user data is long when it carries frame information; the
// slice is then decoded by itself.
constexpr std::size_t kLongUserData = 27;

// The decoder's input dump is truncated on the first write of the process.
std::atomic<bool> g_dumpStarted{false};

}  // namespace

void KeepFfmpegLoaded() {
  tiravo::platform::KeepLoadedUntilExit(reinterpret_cast<const void*>(&avcodec_version));
  tiravo::platform::KeepLoadedUntilExit(reinterpret_cast<const void*>(&swscale_version));
}

H264DecoderFFmpeg::H264DecoderFFmpeg(tiravo::ApiLogger* logger, int debug, int sliceThreads)
    : logger_(logger), debug_(debug), sliceThreads_(sliceThreads < 0 ? 1 : sliceThreads) {
  step("H264DecoderFFmpeg Constructor start");
  codecInit();
  step("H264DecoderFFmpeg Constructor end");
}

H264DecoderFFmpeg::~H264DecoderFFmpeg() { release(); }

void H264DecoderFFmpeg::codecInit() {
  step("H264DecoderFFmpeg codecInit Function start");
  // FFmpeg's own messages would go to the caller's standard error. A quiet
  // level rather than a callback of ours: a callback would point into this
  // library after it is unloaded.
  av_log_set_level(AV_LOG_QUIET);
  codec_ = avcodec_find_decoder_by_name("h264");
  context_ = codec_ != nullptr ? avcodec_alloc_context3(codec_) : nullptr;
  if (context_ != nullptr) {
    context_->thread_type = FF_THREAD_SLICE;
    context_->thread_count = sliceThreads_;
    if (avcodec_open2(context_, codec_, nullptr) < 0) avcodec_free_context(&context_);
  }
  decodedFrame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  step("H264DecoderFFmpeg codecInit Function end");
}

void H264DecoderFFmpeg::release() {
  sws_freeContext(scaling_);
  avcodec_free_context(&context_);
  av_frame_free(&decodedFrame_);
  av_packet_free(&packet_);
  codec_ = nullptr;
  scaling_ = nullptr;
}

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

  // An empty packet would start draining the decoder: it is no unit.
  int result = AVERROR_INVALIDDATA;
  if (context_ != nullptr && decodedFrame_ != nullptr && packet_ != nullptr && input != nullptr &&
      inputLength > 0 && inputLength <= INT_MAX) {
    packet_->data = const_cast<std::uint8_t*>(input);
    packet_->size = static_cast<int>(inputLength);
    result = avcodec_send_packet(context_, packet_);
    packet_->data = nullptr;
    packet_->size = 0;
    if (result >= 0) result = avcodec_receive_frame(context_, decodedFrame_);
  }
  debugNumber("DEBUG_SCENE_VIDEO_DECODER: decodeCompletePaddedPacket Function: decoded bytes: ",
              result);
  // A picture that FFmpeg had to conceal in part is not this unit's picture.
  const bool whole = result >= 0 && decodedFrame_->width > 0 && decodedFrame_->height > 0 &&
                     decodedFrame_->decode_error_flags == 0 &&
                     (decodedFrame_->flags & AV_FRAME_FLAG_CORRUPT) == 0;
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

int H264DecoderFFmpeg::decodedWidth() const { return decodedFrame_->width; }
int H264DecoderFFmpeg::decodedHeight() const { return decodedFrame_->height; }

std::size_t H264DecoderFFmpeg::decodedPictureBytes() const {
  return static_cast<std::size_t>(decodedWidth()) * static_cast<std::size_t>(decodedHeight()) * 3;
}

bool H264DecoderFFmpeg::convertDecodedFrame(std::span<std::uint8_t> destination) {
  const int width = decodedWidth();
  const int height = decodedHeight();
  if (scaling_ == nullptr) {
    debugLine("DEBUG_SCENE_VIDEO_DECODER: decodeCompletePaddedPacket Function: pre get context");
  }
  // Made for the first picture and reused while the size stays.
  scaling_ = sws_getCachedContext(scaling_, width, height,
                                  static_cast<AVPixelFormat>(decodedFrame_->format), width, height,
                                  AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
  if (scaling_ == nullptr || destination.size() < decodedPictureBytes()) return false;
  debugLine("DEBUG_SCENE_VIDEO_DECODER: decodeCompletePaddedPacket Function: convert picture");
  std::uint8_t* planes[4] = {destination.data(), nullptr, nullptr, nullptr};
  int strides[4] = {width * 3, 0, 0, 0};
  return sws_scale(scaling_, decodedFrame_->data, decodedFrame_->linesize, 0, height, planes,
                   strides) == height;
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
