#include <turbojpeg.h>

#include <climits>

#include "platform/jpeg.h"

namespace tiravo::platform {
namespace {

// Reads the header and decodes a picture of exactly width x height.
bool DecodeWith(tjhandle handle, std::span<const std::uint8_t> jpeg, int width, int height,
                int rowBytes, int format, std::span<std::uint8_t> out) {
  // TurboJPEG's input is not const in its signature; it only reads it.
  auto* bytes = const_cast<unsigned char*>(jpeg.data());
  const auto size = static_cast<unsigned long>(jpeg.size());
  int jpegWidth = 0;
  int jpegHeight = 0;
  int subsampling = 0;
  int colourspace = 0;
  if (tjDecompressHeader3(handle, bytes, size, &jpegWidth, &jpegHeight, &subsampling,
                          &colourspace) != 0) {
    return false;
  }
  // A picture of another size would be scaled or overrun the buffer.
  if (jpegWidth != width || jpegHeight != height) return false;
  return tjDecompress2(handle, bytes, size, out.data(), width, rowBytes, height, format, 0) == 0;
}

}  // namespace

bool JpegDecodingAvailable() { return true; }

JpegDecoder::JpegDecoder() : handle_(tjInitDecompress()) {}

JpegDecoder::~JpegDecoder() {
  if (handle_ != nullptr) tjDestroy(static_cast<tjhandle>(handle_));
}

bool JpegDecoder::Decode(std::span<const std::uint8_t> jpeg, int width, int height,
                         JpegPixels pixels, std::span<std::uint8_t> out) {
  if (handle_ == nullptr || jpeg.empty() || jpeg.size() > ULONG_MAX || width < 1 || height < 1) {
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel(pixels);
  if (rowBytes > INT_MAX || out.size() / rowBytes < static_cast<std::size_t>(height)) return false;
  const int format = pixels == JpegPixels::kGrey ? TJPF_GRAY : TJPF_BGR;
  auto* handle = static_cast<tjhandle>(handle_);
  if (DecodeWith(handle, jpeg, width, height, static_cast<int>(rowBytes), format, out)) return true;
  // A stream cut short can leave the decompressor inside its header, so
  // that every later picture reads as 0 x 0: a fresh one for the next.
  tjDestroy(handle);
  handle_ = tjInitDecompress();
  return false;
}

}  // namespace tiravo::platform
