// Feeds arbitrary scene video frames to the decoders: H.264 access units
// through the unit parser and FFmpeg (the first one behind the built-in
// parameter sets, as the stream does, then once more without), and JPEG
// pictures through TurboJPEG (one decoder for all inputs), each with an
// announced picture size.
//
// Input layout: byte 0 switches (bit 0: a JPEG picture, else an H.264 unit;
// bit 1: the H.264 unit is announced with the size of bytes 1..4 instead of
// 1280 x 960), bytes 1..2 and 3..4 the announced width and height (little
// endian, modulo 2049), then the frame.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/h264/h264_decoder.h"
#include "imaging/h264/h264_parser.h"
#include "imaging/scene_video_decoding.h"
#include "link/system_info.h"

namespace {

using namespace tiravo;

constexpr std::size_t kHeaderBytes = 5;

int Dimension(const std::uint8_t* bytes) { return (bytes[0] | bytes[1] << 8) % 2049; }

void ParseAlone(std::span<const std::uint8_t> frame) {
  std::vector<std::uint8_t> padded(frame.begin(), frame.end());
  padded.resize(frame.size() + tiravoapi::kPacketPaddingSize);
  tiravoapi::H264Parser parser;
  if (parser.parse(padded.data(), frame.size()) == tiravoapi::H264Parser::kParsed) {
    const auto slice = parser.alignedSlice(padded.data(), tiravoapi::kPacketPaddingSize);
    if (slice.size() != parser.slice().length) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const bool jpeg = (data[0] & 1) != 0;
  const bool ownSize = (data[0] & 2) != 0;
  int width = Dimension(data + 1);
  int height = Dimension(data + 3);
  const std::span<const std::uint8_t> frame(data + kHeaderBytes, size - kHeaderBytes);

  if (jpeg) {
    // One decoder for every input, as a stream keeps one: what a broken
    // picture leaves behind must not spoil the next.
    static SceneVideoDecoder jpegDecoder;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height * 3);
    jpegDecoder.DecodeJPEGBuffer({frame, width, height}, image);
    return 0;
  }
  ParseAlone(frame);
  if (!ownSize) {
    width = 1280;
    height = 960;
  }
  std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height * 3);
  SceneVideoDecoder decoder;
  decoder.DecodeSceneVideo(device_kind::kNox, {frame, width, height}, image);
  decoder.DecodeSceneVideo(device_kind::kNox, {frame, width, height}, image);
  return 0;
}
