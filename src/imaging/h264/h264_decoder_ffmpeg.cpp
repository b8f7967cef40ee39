/*
 * Turns one padded access unit into a picture. decodeFrame parses the unit, picks the whole unit
 * or its slice as input and runs the codec; the conversion then writes that picture out as pixels.
 * The size and conversion calls read what the codec holds, so they belong after a decodeFrame that
 * returned true. resetDecoder replaces the codec, while the parser and both counters carry on.
 */
#include "imaging/h264/h264_decoder_ffmpeg.h"

#include <atomic>

#include "imaging/h264/stream_dump.h"
#include "imaging/imaging_module.h"

namespace tiravoapi {
namespace {

// The glasses' user data is long when it carries frame information; the
// slice is then decoded by itself.
constexpr std::size_t kLongUserData = 27;

// The decoder's input dump is truncated on the first write of the library's
// life.
std::atomic<bool>& DumpStarted() { return tiravo::Module<tiravo::ImagingModule>().h264DumpStarted; }

}  // namespace

H264DecoderFFmpeg::H264DecoderFFmpeg(tiravo::ApiLogger* logger, int debug, int sliceThreads)
    : log_(logger, debug), sliceThreads_(sliceThreads) {
  log_.step("H264DecoderFFmpeg Constructor start");
  codecInit();
  log_.step("H264DecoderFFmpeg Constructor end");
}

H264DecoderFFmpeg::~H264DecoderFFmpeg() { release(); }

void H264DecoderFFmpeg::codecInit() {
  log_.step("H264DecoderFFmpeg codecInit Function start");
  // The callback keeps this object's address, which stays valid because the class can be neither
  // copied nor moved.
  codec_.emplace(sliceThreads_, [this](const char* text) { log_.debug(text); });
  log_.step("H264DecoderFFmpeg codecInit Function end");
}

// Leaves codec_ empty; decoding, size and conversion calls dereference it, so codecInit must run
// before the next of them.
void H264DecoderFFmpeg::release() { codec_.reset(); }

void H264DecoderFFmpeg::resetDecoder() {
  log_.step("H264DecoderFFmpeg resetDecoder Function start");
  release();
  codecInit();
  log_.step("H264DecoderFFmpeg resetDecoder Function end");
}

bool H264DecoderFFmpeg::decodeFrame(const std::uint8_t* data, std::size_t length) {
  log_.debug("DEBUG_SCENE_VIDEO_DECODER: Start decodeCompletePaddedPacket Function");
  if (log_.debugSwitchOn()) {
    // exchange hands back the old value, so the first dump truncates the file and later ones
    // append, whichever decoder writes them.
    DumpStream("NOXVideo_decoder.h264", data, length, !DumpStarted().exchange(true));
  }
  // The result code is not needed: a unit the parser cannot make out has no slice part, so it goes
  // to the codec whole.
  parser_.parse(data, length);

  const std::uint8_t* input = data;
  std::size_t inputLength = length;
  // A payload of 27 bytes still sends the whole unit, one of 28 the slice alone. A unit with
  // parameter sets goes in whole, since the slice alone would leave them out.
  if (parser_.userDataPayload().length > kLongUserData && parser_.slice().present() &&
      !parser_.parameterSets().present()) {
    // The span points into `data` or into the parser's buffer, so it must be used before the next
    // parse. Either way zero padding follows it, as the codec requires.
    const auto slice = parser_.alignedSlice(data, kPacketPaddingSize);
    input = slice.data();
    inputLength = slice.size();
  }

  int result = 0;
  const bool whole = codec_->decode(input, inputLength, result);
  log_.debugNumber(
      "DEBUG_SCENE_VIDEO_DECODER: decodeCompletePaddedPacket Function: decoded bytes: ", result);
  if (!whole) {
    ++failedFrames_;
    log_.debugNumber(
        "DEBUG_SCENE_VIDEO_DECODER: End decodeCompletePaddedPacket Function: Decode Failed: ",
        result);
    return false;
  }
  ++decodedFrames_;
  return true;
}

std::size_t H264DecoderFFmpeg::decodedPictureBytes() const { return codec_->pictureBytes(); }

int H264DecoderFFmpeg::decodedWidth() const { return codec_->width(); }

int H264DecoderFFmpeg::decodedHeight() const { return codec_->height(); }

bool H264DecoderFFmpeg::convertDecodedFrame(std::span<std::uint8_t> destination) {
  return codec_->convert(destination);
}

std::unique_ptr<ApiVideoFramePicture>
H264DecoderFFmpeg::convertAvFrameToKorvaldVideoFramePicture() {
  log_.debug("DEBUG_SCENE_VIDEO_DECODER: Start convertAvFrameToKorvaldVideoFramePicture Function");
  auto picture = std::make_unique<ApiVideoFramePicture>();
  picture->width = decodedWidth();
  picture->height = decodedHeight();
  picture->byteCount = decodedPictureBytes();
  // The conversion fills a span and cannot grow it, so the pixels get their full size first.
  picture->pixels.resize(decodedPictureBytes());
  if (!convertDecodedFrame(picture->pixels)) {
    log_.debug(
        "m_DEBUG_SCENE_VIDEO_DECODER: Error in decodeCompletePaddedPacket Function: convert "
        "picture");
    return nullptr;
  }
  log_.debug("DEBUG_SCENE_VIDEO_DECODER: End convertAvFrameToKorvaldVideoFramePicture Function");
  return picture;
}

std::unique_ptr<ApiVideoFramePicture> H264DecoderFFmpeg::decodeCompletePaddedPacket(
    const std::uint8_t* data, std::size_t length) {
  if (!decodeFrame(data, length)) return nullptr;
  auto picture = convertAvFrameToKorvaldVideoFramePicture();
  if (!picture) {
    // The unit was already counted in decodedFrames_, so a failed conversion raises both counters.
    ++failedFrames_;
    return nullptr;
  }
  log_.debug("DEBUG_SCENE_VIDEO_DECODER: End decodeCompletePaddedPacket Function");
  return picture;
}

}  // namespace tiravoapi
