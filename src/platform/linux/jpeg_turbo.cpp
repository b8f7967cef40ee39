#include <turbojpeg.h>

#include <climits>

#include "platform/jpeg.h"

namespace tiravo::platform {

JpegDecoder::JpegDecoder() : handle_(tjInitDecompress()) {}

JpegDecoder::~JpegDecoder() {
  if (handle_ != nullptr) tjDestroy(static_cast<tjhandle>(handle_));
}

bool JpegDecoder::DecodeGrey(std::span<const std::uint8_t> jpeg, int width, int height,
                             std::span<std::uint8_t> out) {
  if (handle_ == nullptr || jpeg.empty() || jpeg.size() > ULONG_MAX || width < 1 || height < 1) {
    return false;
  }
  if (out.size() / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) {
    return false;
  }
  auto* handle = static_cast<tjhandle>(handle_);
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
  return tjDecompress2(handle, bytes, size, out.data(), width, width, height, TJPF_GRAY, 0) == 0;
}

}  // namespace tiravo::platform
