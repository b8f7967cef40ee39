/*
 * Decodes one JPEG picture through TurboJPEG, with a decompressor made and destroyed in each call,
 * so nothing is kept between pictures.
 */
#include "imaging/jpeg_bgr_decoder.h"

#include <turbojpeg.h>

#include <climits>

namespace tiravo {

bool DecodeJpegToBgr(std::span<const std::uint8_t> jpeg, int width, int height,
                     std::span<std::uint8_t> destination) {
  // The size test comes first because TurboJPEG gets only a pointer, not the length of the
  // destination: 640 x 480 needs exactly 921600 bytes. The ULONG_MAX test keeps the casts below
  // from cutting the length where unsigned long has 32 bits.
  if (jpeg.empty() || jpeg.size() > ULONG_MAX || width <= 0 || height <= 0 ||
      destination.size() !=
          static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    return false;
  }
  tjhandle handle = tjInitDecompress();
  if (handle == nullptr) return false;
  int jpegWidth = 0;
  int jpegHeight = 0;
  int subsampling = 0;
  int colorspace = 0;
  // The picture must be the announced size, or it would not fit.
  bool decoded = tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                                     &jpegWidth, &jpegHeight, &subsampling, &colorspace) == 0 &&
                 jpegWidth == width && jpegHeight == height;
  if (decoded) {
    decoded = tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                            destination.data(), width, width * 3, height, TJPF_BGR, 0) == 0;
  }
  // Reached after success and failure alike, so the handle is not leaked.
  tjDestroy(handle);
  return decoded;
}

}  // namespace tiravo
