// H.264 decoding of the NOX scene video: one complete Annex B access unit
// in, its picture out at once (no frame is held back), converted to 24-bit
// blue-green-red. Backends: FFmpeg's H.264 decoder with libswscale
// (h264_ffmpeg.cpp, where the build found FFmpeg for its target), else
// h264_unavailable.cpp, which decodes nothing.
//
// Contract: one codec object per stream, used by one thread at a time; it
// keeps its decoder between units, so a new object starts a new stream.
// Slice threads only: frame threads would hold pictures back by several
// frames. Never throws; never reads a unit past its length and padding, never
// writes past the buffer it is given, whatever the unit holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace tiravo::platform {

// Zero bytes that must follow every unit handed to the codec: its bit
// reader may read that far ahead.
inline constexpr std::size_t kH264PaddingSize = 128;

// False when this build has no H.264 decoder: every unit then fails.
bool H264DecodingAvailable();

// Keeps the codec's libraries loaded until the process ends: they allocate
// when they are loaded and never free it, so a caller that loads and unloads
// this library would otherwise lose that memory at every cycle. Called once
// when the library is loaded; nothing without a codec.
void KeepH264CodecLoaded();

class H264Codec {
 public:
  // Receives the codec's debug lines; may be empty.
  using DebugLines = std::function<void(const char*)>;

  // `sliceThreads`: 1 decodes on the calling thread alone, 0 lets the codec
  // choose the number of slice threads (below 0: 1). A codec that cannot be
  // set up fails every unit.
  H264Codec(int sliceThreads, DebugLines debugLines);
  ~H264Codec();
  H264Codec(const H264Codec&) = delete;
  H264Codec& operator=(const H264Codec&) = delete;

  // Decodes `length` bytes at `data`, which kH264PaddingSize zero bytes
  // follow. True when the unit gave a whole picture (not one the codec had
  // to conceal in part), which is then held until the next unit.
  // `codecResult` is the codec's own result, for diagnosis.
  bool decode(const std::uint8_t* data, std::size_t length, int& codecResult);

  // The held picture's size (0 before the first one) and its bytes when
  // converted: width * height * 3.
  int width() const;
  int height() const;
  std::size_t pictureBytes() const {
    return static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()) * 3;
  }

  // Converts the held picture into the first pictureBytes() of
  // `destination`, rows top to bottom without padding. False when
  // `destination` is smaller or the conversion failed.
  bool convert(std::span<std::uint8_t> destination);

 private:
  struct State;
  std::unique_ptr<State> state_;
  DebugLines debugLines_;
};

}  // namespace tiravo::platform
