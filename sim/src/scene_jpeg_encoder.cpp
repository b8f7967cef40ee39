/*
 * Compresses a blue-green-red picture to JPEG with TurboJPEG, in repeated passes of falling
 * quality.
 */
#include <turbojpeg.h>

#include <stdexcept>

#include "scene_encoders.h"

namespace tiravo::sim {

std::string EncodeSceneJpeg(const std::vector<std::uint8_t>& source,
                            const SceneCameraSettings& settings) {
  tjhandle handle = tjInitCompress();
  if (handle == nullptr) throw std::runtime_error("scene camera: no JPEG encoder");
  std::string jpeg;
  // Lower the quality until the picture fits one datagram.
  for (int quality = settings.jpegQuality; quality >= 5; quality -= 10) {
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const int result =
        tjCompress2(handle, source.data(), settings.width, settings.width * 3, settings.height,
                    TJPF_BGR, &encoded, &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
    if (result == 0) jpeg.assign(reinterpret_cast<const char*>(encoded), size);
    // TurboJPEG allocated this buffer, so tjFree releases it, ahead of the error check so that a
    // failed pass frees it too.
    tjFree(encoded);
    if (result != 0) {
      tjDestroy(handle);
      throw std::runtime_error("scene camera: JPEG encoding failed");
    }
    // A start at 75 tries 75, 65 and so on down to 5; if none fits, the last attempt is returned
    // although it exceeds the limit.
    if (jpeg.size() <= static_cast<std::size_t>(settings.maxJpegBytes)) break;
  }
  tjDestroy(handle);
  return jpeg;
}

}  // namespace tiravo::sim
