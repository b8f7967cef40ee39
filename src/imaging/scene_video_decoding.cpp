#include "imaging/scene_video_decoding.h"

#include <algorithm>
#include <string>

#include "imaging/h264/parameter_set_block.h"
#include "imaging/h264/stream_dump.h"
#include "link/system_info.h"

namespace tiravo {
namespace {

std::size_t ImageBytes(const SceneFramePacket& frame) {
  if (frame.width <= 0 || frame.height <= 0) return 0;
  return static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 3;
}

}  // namespace

SceneVideoDecoder::SceneVideoDecoder(int sliceThreads) : decoder_(nullptr, 0, sliceThreads) {}

bool SceneVideoDecoder::DecodeJPEGBuffer(const SceneFramePacket& frame,
                                         std::span<std::uint8_t> image) {
  const std::size_t bytes = ImageBytes(frame);
  if (bytes == 0 || frame.packet.empty() || image.size() < bytes) return false;
  if (jpeg_.Decode(frame.packet, frame.width, frame.height, platform::JpegPixels::kBgr,
                   image.first(bytes))) {
    return true;
  }
  if (logger_ != nullptr && !platform::JpegDecodingAvailable()) {
    logger_->LogMask(log_mask::kErrors, "DecodeJPEGBuffer: no JPEG decoder in this build");
  }
  return false;
}

void SceneVideoDecoder::setLogger(ApiLogger* logger, int debugFlag) {
  logger_ = logger;
  debugFlag_ = debugFlag;
  decoder_.setLogger(logger, debugFlag);
}

bool SceneVideoDecoder::DecodeH264Buffer(const SceneFramePacket& frame,
                                         std::span<std::uint8_t> image) {
  debugLine("DEBUG_SCENE_VIDEO_DECODER: Start Decoder ");
  const std::size_t bytes = ImageBytes(frame);
  if (frame.packet.empty() || bytes == 0 || image.size() < bytes) return false;

  // The input: [parameter sets, first unit only] the unit, zero padding. The
  // decoder is given all of it but the padding.
  const std::size_t prefix = firstPacket_ ? tiravoapi::kParameterSetLength : 0;
  const std::size_t length = prefix + frame.packet.size();
  input_.resize(length + kScenePaddingSize);
  if (firstPacket_) {
    std::copy(tiravoapi::parameterSetBlock.begin(), tiravoapi::parameterSetBlock.end(),
              input_.begin());
    firstPacket_ = false;
  }
  std::copy(frame.packet.begin(), frame.packet.end(),
            input_.begin() + static_cast<std::ptrdiff_t>(prefix));
  std::fill(input_.begin() + static_cast<std::ptrdiff_t>(length), input_.end(), std::uint8_t{0});

  // With the decoder's debug category on, the units go to a file that the
  // first unit starts afresh.
  if (debugFlag_ == 1) {
    tiravoapi::DumpStream("NOXVideo_datacollector.h264", input_.data(), length, prefix > 0);
  }
  const auto size = decoder_.decodeToBuffer(input_.data(), length, image.first(bytes));
  if (!size) {
    if (logger_ != nullptr) {
      logger_->LogMask(log_mask::kErrors,
                       tiravoapi::H264DecodingAvailable()
                           ? "DecodeH264Buffer: no picture from the unit of " +
                                 std::to_string(frame.packet.size()) + " bytes"
                           : std::string("DecodeH264Buffer: no H.264 decoder in this build"));
    }
    return false;
  }
  // A picture of another size than the header's is not this frame.
  if (size->width != frame.width || size->height != frame.height) {
    if (logger_ != nullptr) {
      logger_->LogMask(log_mask::kErrors,
                       "DecodeH264Buffer: decoded picture of " + std::to_string(size->width) +
                           " x " + std::to_string(size->height) + " is not the announced size");
    }
    return false;
  }
  return true;
}

bool SceneVideoDecoder::DecodeSceneVideo(int deviceKind, const SceneFramePacket& frame,
                                         std::span<std::uint8_t> image) {
  if (logger_ != nullptr) logger_->LogMask(log_mask::kSteps, "Start DecodeSceneVideo Function");
  if (deviceKind == device_kind::kOrm) {
    debugLine("Start DecodeSceneVideo Function for ORM");
    return DecodeJPEGBuffer(frame, image);
  }
  if (deviceKind == device_kind::kNox) {
    debugLine("Start DecodeSceneVideo Function for NOX");
    return DecodeH264Buffer(frame, image);
  }
  return false;
}

void SceneVideoDecoder::debugLine(const char* text) const {
  if (logger_ != nullptr && debugFlag_ == 1) logger_->LogAny(text);
}

}  // namespace tiravo
