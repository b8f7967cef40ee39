// JPEG decoding of the pictures that trackers send compressed: libjpeg-turbo
// through its TurboJPEG API on Linux.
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

class JpegDecoder {
 public:
  JpegDecoder();
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Decodes `jpeg` into `width` x `height` grey bytes in `out`, rows top to
  // bottom without padding. False (and `out` in an unknown state) when the
  // data is not a JPEG picture of exactly that size, `out` is smaller than
  // width x height, or the decoder reports an error.
  bool DecodeGrey(std::span<const std::uint8_t> jpeg, int width, int height,
                  std::span<std::uint8_t> out);

 private:
  void* handle_ = nullptr;
};

}  // namespace tiravo::platform
