// JPEG decoding of the pictures that trackers send compressed: grey eye
// pictures and blue-green-red scene frames. Backends: libjpeg-turbo through
// its TurboJPEG API (jpeg_turbo.cpp, where the build found TurboJPEG for
// its target), else jpeg_unavailable.cpp, which decodes nothing.
//
// Contract: one decoder object per stream, used by one thread at a time (the
// stream's lock serialises it); it keeps its decompressor between pictures.
// Never throws; never writes past the buffer it is given, whatever the
// compressed bytes hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tiravo::platform {

// The decoded pixels: one grey byte, or three bytes blue, green, red.
enum class JpegPixels { kGrey, kBgr };

constexpr std::size_t BytesPerPixel(JpegPixels pixels) {
  return pixels == JpegPixels::kGrey ? 1 : 3;
}

// False when this build has no JPEG decoder: every Decode then fails.
bool JpegDecodingAvailable();

class JpegDecoder {
 public:
  JpegDecoder();
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Decodes `jpeg` into `width` x `height` pixels of the given kind in
  // `out`, rows top to bottom without padding. False (and `out` in an
  // unknown state) when the data is not a JPEG picture of exactly that
  // size, `out` is smaller than the picture, or the decoder reports an
  // error.
  bool Decode(std::span<const std::uint8_t> jpeg, int width, int height, JpegPixels pixels,
              std::span<std::uint8_t> out);

 private:
  void* handle_ = nullptr;
};

}  // namespace tiravo::platform
