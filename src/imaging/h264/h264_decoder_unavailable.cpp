// H264DecoderFFmpeg in a build without FFmpeg for its target: no codec, so
// every unit fails as with a decoder that could not be set up, and no
// picture is ever handed out.
#include "imaging/h264/h264_decoder_ffmpeg.h"

namespace tiravoapi {

bool H264DecodingAvailable() { return false; }

void KeepFfmpegLoaded() {}

void H264DecoderFFmpeg::codecInit() {
  step("H264DecoderFFmpeg codecInit Function start");
  step("H264DecoderFFmpeg codecInit Function end");
}

void H264DecoderFFmpeg::release() {}

bool H264DecoderFFmpeg::decodeInput(const std::uint8_t*, std::size_t, int& result) {
  result = -1;
  return false;
}

int H264DecoderFFmpeg::decodedWidth() const { return 0; }
int H264DecoderFFmpeg::decodedHeight() const { return 0; }

bool H264DecoderFFmpeg::convertDecodedFrame(std::span<std::uint8_t>) { return false; }

}  // namespace tiravoapi
