// H264DecoderFFmpeg's codec: FFmpeg's H.264 decoder and libswscale.
#include "imaging/h264/h264_decoder_ffmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <climits>

#include "platform/shared_library.h"

namespace tiravoapi {

bool H264DecodingAvailable() { return true; }

void KeepFfmpegLoaded() {
  tiravo::platform::KeepLoadedUntilExit(reinterpret_cast<const void*>(&avcodec_version));
  tiravo::platform::KeepLoadedUntilExit(reinterpret_cast<const void*>(&swscale_version));
}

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

bool H264DecoderFFmpeg::decodeInput(const std::uint8_t* input, std::size_t length, int& result) {
  // An empty packet would start draining the decoder: it is no unit.
  result = AVERROR_INVALIDDATA;
  if (context_ != nullptr && decodedFrame_ != nullptr && packet_ != nullptr && input != nullptr &&
      length > 0 && length <= INT_MAX) {
    packet_->data = const_cast<std::uint8_t*>(input);
    packet_->size = static_cast<int>(length);
    result = avcodec_send_packet(context_, packet_);
    packet_->data = nullptr;
    packet_->size = 0;
    if (result >= 0) result = avcodec_receive_frame(context_, decodedFrame_);
  }
  // A picture that FFmpeg had to conceal in part is not this unit's picture.
  return result >= 0 && decodedFrame_->width > 0 && decodedFrame_->height > 0 &&
         decodedFrame_->decode_error_flags == 0 &&
         (decodedFrame_->flags & AV_FRAME_FLAG_CORRUPT) == 0;
}

int H264DecoderFFmpeg::decodedWidth() const { return decodedFrame_->width; }
int H264DecoderFFmpeg::decodedHeight() const { return decodedFrame_->height; }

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

}  // namespace tiravoapi
