// The H.264 codec on FFmpeg's H.264 decoder, the picture converted by
// libswscale. The FFmpeg objects are made once and reused for every unit;
// the scaling context follows the picture size.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <climits>
#include <utility>

#include "platform/h264.h"
#include "platform/shared_library.h"

namespace tiravo::platform {

struct H264Codec::State {
  AVCodecContext* context = nullptr;
  AVFrame* decodedFrame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaling = nullptr;

  ~State() {
    sws_freeContext(scaling);
    avcodec_free_context(&context);
    av_frame_free(&decodedFrame);
    av_packet_free(&packet);
  }
};

bool H264DecodingAvailable() { return true; }

void KeepH264CodecLoaded() {
  KeepLoadedUntilExit(reinterpret_cast<const void*>(&avcodec_version));
  KeepLoadedUntilExit(reinterpret_cast<const void*>(&swscale_version));
}

H264Codec::H264Codec(int sliceThreads, DebugLines debugLines)
    : state_(std::make_unique<State>()), debugLines_(std::move(debugLines)) {
  // FFmpeg's own messages would go to the caller's standard error. A quiet
  // level rather than a callback of ours: a callback would point into this
  // library after it is unloaded.
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* codec = avcodec_find_decoder_by_name("h264");
  AVCodecContext*& context = state_->context;
  context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  if (context != nullptr) {
    context->thread_type = FF_THREAD_SLICE;
    context->thread_count = sliceThreads < 0 ? 1 : sliceThreads;
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
  }
  state_->decodedFrame = av_frame_alloc();
  state_->packet = av_packet_alloc();
}

H264Codec::~H264Codec() = default;

bool H264Codec::decode(const std::uint8_t* data, std::size_t length, int& codecResult) {
  State& state = *state_;
  // An empty packet would start draining the decoder: it is no unit.
  codecResult = AVERROR_INVALIDDATA;
  if (state.context != nullptr && state.decodedFrame != nullptr && state.packet != nullptr &&
      data != nullptr && length > 0 && length <= INT_MAX) {
    state.packet->data = const_cast<std::uint8_t*>(data);
    state.packet->size = static_cast<int>(length);
    codecResult = avcodec_send_packet(state.context, state.packet);
    state.packet->data = nullptr;
    state.packet->size = 0;
    if (codecResult >= 0) codecResult = avcodec_receive_frame(state.context, state.decodedFrame);
  }
  // A picture that FFmpeg had to conceal in part is not this unit's picture.
  const AVFrame* frame = state.decodedFrame;
  return codecResult >= 0 && frame->width > 0 && frame->height > 0 &&
         frame->decode_error_flags == 0 && (frame->flags & AV_FRAME_FLAG_CORRUPT) == 0;
}

int H264Codec::width() const {
  return state_->decodedFrame != nullptr ? state_->decodedFrame->width : 0;
}

int H264Codec::height() const {
  return state_->decodedFrame != nullptr ? state_->decodedFrame->height : 0;
}

bool H264Codec::convert(std::span<std::uint8_t> destination) {
  State& state = *state_;
  const AVFrame* frame = state.decodedFrame;
  if (frame == nullptr) return false;
  const int width = frame->width;
  const int height = frame->height;
  if (state.scaling == nullptr && debugLines_) {
    debugLines_("DEBUG_SCENE_VIDEO_DECODER: decodeCompletePaddedPacket Function: pre get context");
  }
  // Made for the first picture and reused while the size stays.
  state.scaling =
      sws_getCachedContext(state.scaling, width, height, static_cast<AVPixelFormat>(frame->format),
                           width, height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
  if (state.scaling == nullptr || destination.size() < pictureBytes()) return false;
  if (debugLines_) {
    debugLines_("DEBUG_SCENE_VIDEO_DECODER: decodeCompletePaddedPacket Function: convert picture");
  }
  std::uint8_t* planes[4] = {destination.data(), nullptr, nullptr, nullptr};
  int strides[4] = {width * 3, 0, 0, 0};
  return sws_scale(state.scaling, frame->data, frame->linesize, 0, height, planes, strides) ==
         height;
}

}  // namespace tiravo::platform
