/*
 * Turns an assembled scene video frame into 24-bit pixels, choosing JPEG or H.264 by the kind of
 * device. The JPEG path keeps no history between frames. The H.264 path does: FollowsChain checks
 * each unit's frame number before the decode, and BreakChain marks the chain broken, after which
 * units are still decoded but their pictures withheld until an IDR unit. Units must therefore
 * arrive in stream order, and one that is lost must be reported through FrameLost.
 */
#include "imaging/scene_video_decoding.h"

#include <algorithm>
#include <string>

#include "imaging/h264/parameter_set_block.h"
#include "imaging/h264/slice_start.h"
#include "imaging/h264/stream_dump.h"
#include "imaging/scene_video_header.h"
#include "link/system_info.h"
#include "platform/h264.h"

namespace tiravo {
namespace {

std::size_t ImageBytes(const SceneFramePacket& frame) {
  // Zero stands for an unusable size; both decoders refuse such a frame before they touch the
  // image.
  if (frame.width <= 0 || frame.height <= 0) return 0;
  return static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 3;
}

// The largest picture a unit may decode to.
constexpr std::size_t kMaxSceneFrameBytes = static_cast<std::size_t>(kMaxSceneFramePixels) * 3;

}  // namespace

SceneVideoDecoder::SceneVideoDecoder(int sliceThreads) : decoder_(DecoderLog(), sliceThreads) {}

SceneVideoDecoder::SceneVideoDecoder(DecoderLog log, int sliceThreads)
    : decoder_(log, sliceThreads) {}

bool SceneVideoDecoder::DecodeJPEGBuffer(const SceneFramePacket& frame,
                                         std::span<std::uint8_t> image) {
  const std::size_t bytes = ImageBytes(frame);
  // `image` may be larger than the picture; only its first width * height * 3 bytes are passed on.
  if (bytes == 0 || frame.packet.empty() || image.size() < bytes) return false;
  if (jpeg_.Decode(frame.packet, frame.width, frame.height, platform::JpegPixels::kBgr,
                   image.first(bytes))) {
    return true;
  }
  // Only a build without a decoder is logged here; a picture that fails to decode just gives
  // false.
  if (!platform::JpegDecodingAvailable()) {
    log().error("DecodeJPEGBuffer: no JPEG decoder in this build");
  }
  return false;
}

void SceneVideoDecoder::setLogger(ApiLogger* logger, int debugFlag) {
  decoder_.setLog(DecoderLog(logger, debugFlag));
}

std::optional<DecodedFrameSize> SceneVideoDecoder::DecodeH264Buffer(
    const SceneFramePacket& frame, std::vector<std::uint8_t>& image) {
  log().debug("DEBUG_SCENE_VIDEO_DECODER: Start Decoder ");
  // An unusable unit counts as lost, since the units after it refer to its picture.
  if (frame.packet.empty() || ImageBytes(frame) == 0) {
    FrameLost();
    return std::nullopt;
  }

  // The input: [parameter sets, first unit only] the unit, zero padding. The
  // decoder is given all of it but the padding.
  const std::size_t prefix = firstPacket_ ? tiravoapi::kParameterSetLength : 0;
  const std::size_t length = prefix + frame.packet.size();
  input_.resize(length + tiravoapi::kPacketPaddingSize);
  if (firstPacket_) {
    std::copy(tiravoapi::parameterSetBlock.begin(), tiravoapi::parameterSetBlock.end(),
              input_.begin());
    // Cleared before the decode and not set again if that fails: the parameter sets go in once per
    // object.
    firstPacket_ = false;
  }
  std::copy(frame.packet.begin(), frame.packet.end(),
            input_.begin() + static_cast<std::ptrdiff_t>(prefix));
  // The buffer is reused and resize clears only bytes it adds, so the padding could still hold
  // data of a longer earlier unit.
  std::fill(input_.begin() + static_cast<std::ptrdiff_t>(length), input_.end(), std::uint8_t{0});

  // With the decoder's debug category on, the units go to a file that the
  // first unit starts afresh.
  if (log().debugSwitchOn()) {
    tiravoapi::DumpStream("NOXVideo_datacollector.h264", input_.data(), length, prefix > 0);
  }
  // Asked before the decode, so that the unit's frame number is recorded even if it fails. An IDR
  // unit that fails first mends the chain here and is then marked as a break below.
  const bool follows = FollowsChain(frame.packet);
  const auto size = decoder_.decodeToVector(input_.data(), length, image, kMaxSceneFrameBytes);
  if (!size) {
    // Its picture is missing from the pictures the next units refer to.
    BreakChain("a unit that did not decode");
    log().error(platform::H264DecodingAvailable()
                    ? "DecodeH264Buffer: no picture from the unit of " +
                          std::to_string(frame.packet.size()) + " bytes"
                    : std::string("DecodeH264Buffer: no H.264 decoder in this build"));
    return std::nullopt;
  }
  // The unit was decoded all the same, to keep the decoder's reference pictures going. `image` has
  // been overwritten by now; the empty result tells the caller not to use it.
  if (!follows) return std::nullopt;
  // A server may announce another size than it encodes: the picture is what
  // the unit holds, said once for each size that differs.
  const auto same = [](const DecodedFrameSize& a, const DecodedFrameSize& b) {
    return a.width == b.width && a.height == b.height;
  };
  const DecodedFrameSize announced{frame.width, frame.height};
  // Agreement forgets the logged pair. Announced 1280 x 960 but decoded 1280 x 720 is logged once,
  // stays quiet while it repeats, and is logged again if it returns after a matching unit.
  if (same(*size, announced)) {
    loggedDecoded_ = {};
    loggedAnnounced_ = {};
  } else if (!same(*size, loggedDecoded_) || !same(announced, loggedAnnounced_)) {
    loggedDecoded_ = *size;
    loggedAnnounced_ = announced;
    log().error("DecodeH264Buffer: decoded picture of " + std::to_string(size->width) + " x " +
                std::to_string(size->height) + ", announced " + std::to_string(frame.width) +
                " x " + std::to_string(frame.height) + ": handed out as decoded");
  }
  return size;
}

std::optional<DecodedFrameSize> SceneVideoDecoder::DecodeSceneVideo(
    int deviceKind, const SceneFramePacket& frame, std::vector<std::uint8_t>& image) {
  log().step("Start DecodeSceneVideo Function");
  if (deviceKind == device_kind::kOrm) {
    log().debug("Start DecodeSceneVideo Function for ORM");
    if (!DecodeJPEGBuffer(frame, image)) return std::nullopt;
    return DecodedFrameSize{frame.width, frame.height};
  }
  if (deviceKind == device_kind::kNox) {
    log().debug("Start DecodeSceneVideo Function for NOX");
    return DecodeH264Buffer(frame, image);
  }
  return std::nullopt;
}

void SceneVideoDecoder::FrameLost() {
  // The lost unit's frame number is unknown: the next unit cannot follow it.
  lastFrameNumber_.reset();
  BreakChain("a frame did not arrive whole");
}

bool SceneVideoDecoder::FollowsChain(std::span<const std::uint8_t> packet) {
  const std::optional<tiravoapi::SliceStart> slice = tiravoapi::ReadSliceStart(packet);
  if (!slice) {
    lastFrameNumber_.reset();
    BreakChain("a unit without a readable slice");
    return false;
  }
  const std::optional<int> last = lastFrameNumber_;
  lastFrameNumber_ = slice->frameNumber;
  // An IDR unit refers to no earlier picture, so it mends the chain whatever its number.
  if (slice->idr) {
    waitingForKeyFrame_ = false;
    return true;
  }
  // After 7 only 8 follows; 9, or 7 again, breaks the chain. After kFrameNumberModulus - 1 comes
  // 0.
  if (!last || slice->frameNumber != (*last + 1) % tiravoapi::kFrameNumberModulus) {
    BreakChain("frame number " + std::to_string(slice->frameNumber) + " after " +
               (last ? std::to_string(*last) : std::string("none")));
  }
  // A right successor is not enough after a break: with IDR 0, then 1, 3, 4, the units 0 and 1 are
  // shown, 3 breaks the chain and 4 is withheld too.
  return !waitingForKeyFrame_;
}

void SceneVideoDecoder::BreakChain(const std::string& why) {
  // Further breaks while waiting add no line. The wait also holds before the first IDR unit, so a
  // stream joined midway logs nothing here.
  if (waitingForKeyFrame_) return;
  waitingForKeyFrame_ = true;
  log().error("DecodeH264Buffer: frame lost (" + why +
              "): pictures withheld until the next key frame");
}

}  // namespace tiravo
