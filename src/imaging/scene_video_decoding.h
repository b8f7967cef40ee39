// Decoding of one assembled scene video frame: a JPEG picture of an ORM
// tracker or an H.264 access unit of NOX glasses, into the frame's 24-bit
// pixels (blue, green, red; width * height * 3 bytes). The stream code
// assembles the frame from its datagrams, calls DecodeSceneVideo on the
// scene video drawing thread under the scene video lock, and shows and hands
// out the pixels when it returns true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/h264/decoder_log.h"
#include "imaging/h264/h264_decoder_wrapper.h"
#include "log/api_logger.h"
#include "platform/jpeg.h"

namespace tiravo {

// An assembled frame as the header announced it.
struct SceneFramePacket {
  std::span<const std::uint8_t> packet;  // packetSize bytes
  int width = 0;
  int height = 0;
};

class SceneVideoDecoder {
 public:
  // `sliceThreads` as for H264DecoderFFmpeg. The lines go to `log`: the
  // library gives its logger with the scene video decoder's debug category;
  // without one, none are written.
  explicit SceneVideoDecoder(int sliceThreads = 1);
  explicit SceneVideoDecoder(DecoderLog log, int sliceThreads = 1);

  // Replaces the sink given at construction: the debug lines go to `logger`
  // when `debugFlag` is 1; errors go to it under the error mask.
  void setLogger(ApiLogger* logger, int debugFlag);

  // ORM: the JPEG picture into `image` (width * height * 3 bytes). False when
  // the frame is empty or does not decode to the announced size.
  bool DecodeJPEGBuffer(const SceneFramePacket& frame, std::span<std::uint8_t> image);

  // NOX: decodes the access unit, the built-in parameter sets in front of
  // the first one, into `image`, which is resized to the picture: the
  // picture's size, or nothing when the unit gave none (an error costs this
  // frame and the next unit is tried). A picture of another size than the
  // header announced is handed out with its own size, up to
  // kMaxSceneFramePixels; the first of each such size is logged.
  // Every unit refers to the one before it: after a unit that was lost (a
  // gap in the frame numbers, a unit that did not decode, or FrameLost) the
  // pictures would be decoded against a frame the decoder never saw, so
  // they are decoded but withheld (nothing is returned) until the next IDR
  // unit; each such break is logged once.
  std::optional<DecodedFrameSize> DecodeH264Buffer(const SceneFramePacket& frame,
                                                   std::vector<std::uint8_t>& image);

  // The frame of a tracker of `deviceKind` (ORM, as announced, or NOX;
  // any other gives nothing), its size when it decoded. `image` holds the
  // announced size's bytes when called.
  std::optional<DecodedFrameSize> DecodeSceneVideo(int deviceKind, const SceneFramePacket& frame,
                                                   std::vector<std::uint8_t>& image);

  // An announced H.264 unit never reached the decoder (it did not arrive
  // whole): the pictures up to the next IDR unit are withheld.
  void FrameLost();
  // True while pictures are withheld for want of an IDR unit.
  bool waitingForKeyFrame() const { return waitingForKeyFrame_; }

  // True until the first H.264 unit has been handed to the decoder.
  bool firstPacket() const { return firstPacket_; }
  const H264DecoderWrapper& decoder() const { return decoder_; }

 private:
  // The one sink of this object's lines, the H.264 decoder's.
  const DecoderLog& log() const { return decoder_.log(); }
  // Follows the frame numbers of the units; false when `packet` is to be
  // decoded but its picture withheld.
  bool FollowsChain(std::span<const std::uint8_t> packet);
  void BreakChain(const std::string& why);

  H264DecoderWrapper decoder_;
  platform::JpegDecoder jpeg_;
  bool firstPacket_ = true;
  // The frame number of the last unit, and whether the chain of units is
  // broken since the last IDR unit (also before the first).
  std::optional<int> lastFrameNumber_;
  bool waitingForKeyFrame_ = true;
  // The last decoded size that differed from its header's, and that
  // header's, as logged; 0 x 0 while the sizes agree.
  DecodedFrameSize loggedDecoded_{};
  DecodedFrameSize loggedAnnounced_{};
  std::vector<std::uint8_t> input_;  // the decoder's input, reused
};

}  // namespace tiravo
