/*
 * Prepares what an image window displays: DisplayPicture turns raw pixels of three layouts into a
 * new 32-bit buffer, and DrawGazeDisc paints a gaze marker into such a buffer in place.
 */
#include "drawing/image_window_picture.h"

#include <cstring>

#include "drawing/ellipse.h"

namespace tiravo {

namespace {
constexpr double kGazeDiscRadius = 15.0;
}  // namespace

PixelBuffer DisplayPicture(const uint8_t* pixels, size_t byteCount, int width, int height,
                           int sourceMode) {
  const int sourceBytes = sourceMode == kSource32Bit ? 4 : sourceMode == kSourceGrey ? 1 : 3;
  if (pixels == nullptr || width < 1 || height < 1) return {};
  PixelBuffer picture(width, height, PixelFormat::Bgrx32);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Dividing the byte count avoids a second product; a 2 x 2 picture of 24 bits passes with 13
  // bytes (13 / 3 = 4) and fails with 11. An empty buffer here means the size passed the buffer's
  // limit.
  if (picture.Empty() || byteCount / static_cast<size_t>(sourceBytes) < count) return {};
  uint8_t* out = picture.Bytes();
  if (sourceMode == kSource32Bit) {
    std::memcpy(out, pixels, count * 4);
    return picture;
  }
  for (size_t i = 0; i < count; ++i, out += 4, pixels += sourceBytes) {
    if (sourceMode == kSourceGrey) {
      out[0] = out[1] = out[2] = pixels[0];
    } else {
      out[0] = pixels[0];
      out[1] = pixels[1];
      out[2] = pixels[2];
    }
    out[3] = 255;
  }
  return picture;
}

void DrawGazeDisc(PixelBuffer& picture, const GazeSampleStruct& overlay) {
  const double x = overlay.leftEye.gazeX;
  const double y = overlay.leftEye.gazeY;
  // Written as negated comparisons so that NaN is turned away too.
  if (!(x > 0.0) || !(y > 0.0)) return;
  FillEllipse(picture, TruncateCoordinate(x - kGazeDiscRadius),
              TruncateCoordinate(y - kGazeDiscRadius), TruncateCoordinate(x + kGazeDiscRadius),
              TruncateCoordinate(y + kGazeDiscRadius), kPureBlue);
}

}  // namespace tiravo
