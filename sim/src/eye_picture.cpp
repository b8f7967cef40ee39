#include "eye_picture.h"

#include <algorithm>
#include <cmath>

namespace tiravo::sim {
namespace {

// Grey levels of what the camera sees under its infrared light.
constexpr double kSkin = 150.0;
constexpr double kSclera = 205.0;
constexpr double kIris = 95.0;
constexpr double kPupil = 12.0;
constexpr double kReflection = 250.0;
constexpr double kLid = 115.0;
constexpr double kNoise = 3.0;

// Sizes of the eye in millimetres.
constexpr double kOpeningHalfWidthMm = 14.0;
constexpr double kOpeningHalfHeightMm = 5.5;
constexpr double kIrisRadiusMm = 6.0;
constexpr double kReflectionRadiusMm = 0.6;
// Picture pixels between the pupil's rim and the reflection's.
constexpr double kReflectionGap = 1.0;
constexpr double kLidLineMm = 0.5;

class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), grey_(Size(width, height), kSkin) {}

  // Blends `level` into the ellipse around (cx, cy) with half axes rx, ry,
  // with a one-pixel soft edge so that positions below a pixel show, and
  // inside the mask when one is set.
  void ellipse(double cx, double cy, double rx, double ry, double level) {
    if (rx <= 0 || ry <= 0) return;
    const int left = std::max(0, static_cast<int>(std::floor(cx - rx - 1)));
    const int right = std::min(width_ - 1, static_cast<int>(std::ceil(cx + rx + 1)));
    const int top = std::max(0, static_cast<int>(std::floor(cy - ry - 1)));
    const int bottom = std::min(height_ - 1, static_cast<int>(std::ceil(cy + ry + 1)));
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const double dx = (x + 0.5 - cx) / rx;
        const double dy = (y + 0.5 - cy) / ry;
        const double d = std::sqrt(dx * dx + dy * dy);
        // Distance outside the edge in pixels, along the smaller axis.
        const double outside = (d - 1.0) * std::min(rx, ry);
        const double cover = std::clamp(0.5 - outside, 0.0, 1.0) * mask(x, y);
        if (cover > 0) blend(x, y, level, cover);
      }
    }
  }

  // Restricts later drawing to the inside of this ellipse (1 inside, 0 out).
  void setMask(double cx, double cy, double rx, double ry) {
    maskCx_ = cx;
    maskCy_ = cy;
    maskRx_ = rx;
    maskRy_ = ry;
  }
  void clearMask() { maskRx_ = 0; }

  // Sensor noise: the sum of two uniform values (a triangle around 0 with
  // a standard deviation of about kNoise), from a xorshift generator that
  // is cheap enough for every pixel of every picture.
  void addNoise(std::uint64_t seed) {
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    constexpr double kScale = kNoise * 2.45 / 256.0;
    for (double& g : grey_) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      const int sum = static_cast<int>(state & 0xFF) + static_cast<int>((state >> 8) & 0xFF) - 255;
      g += sum * kScale;
    }
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out(grey_.size());
    for (std::size_t i = 0; i < grey_.size(); ++i) {
      out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(grey_[i]), 0L, 255L));
    }
    return out;
  }

 private:
  static std::size_t Size(int width, int height) {
    return static_cast<std::size_t>(std::max(width, 0)) *
           static_cast<std::size_t>(std::max(height, 0));
  }
  double mask(int x, int y) const {
    if (maskRx_ <= 0) return 1.0;
    const double dx = (x + 0.5 - maskCx_) / maskRx_;
    const double dy = (y + 0.5 - maskCy_) / maskRy_;
    const double outside = (std::sqrt(dx * dx + dy * dy) - 1.0) * std::min(maskRx_, maskRy_);
    return std::clamp(0.5 - outside, 0.0, 1.0);
  }
  void blend(int x, int y, double level, double cover) {
    double& g = grey_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(x)];
    g += (level - g) * cover;
  }

  int width_;
  int height_;
  std::vector<double> grey_;
  double maskCx_ = 0, maskCy_ = 0, maskRx_ = 0, maskRy_ = 0;
};

void drawEye(Canvas& canvas, const SeenEye& eye, double sx, double sy, int side) {
  const double mmX = eye.pixelsPerMm * sx;  // picture pixels per millimetre
  const double mmY = eye.pixelsPerMm * sy;
  const double cx = eye.restX * sx;
  const double cy = eye.restY * sy;
  const double openingX = kOpeningHalfWidthMm * mmX;
  const double openingY = kOpeningHalfHeightMm * mmY;
  if (!eye.open) {
    // The closed lid: skin with a darker line where the lids meet.
    canvas.ellipse(cx, cy + openingY * 0.3, openingX, kLidLineMm * mmY + 0.5, kLid);
    return;
  }
  canvas.ellipse(cx, cy, openingX, openingY, kSclera);
  canvas.setMask(cx, cy, openingX, openingY);
  const double px = eye.pupilX * sx;
  const double py = eye.pupilY * sy;
  canvas.ellipse(px, py, kIrisRadiusMm * mmX, kIrisRadiusMm * mmY, kIris);
  canvas.clearMask();
  canvas.ellipse(px, py, eye.pupilDiameter / 2 * sx, eye.pupilDiameter / 2 * sy, kPupil);
  // The reflection just beside the pupil's rim, up and to the nose side,
  // so that the pupil stays whole.
  const double reflectionRadius = kReflectionRadiusMm * mmX + 0.3;
  const double apart =
      (eye.pupilDiameter / 2 * sx + reflectionRadius + kReflectionGap) / std::sqrt(2.0);
  canvas.ellipse(px - side * apart, py - apart, reflectionRadius, reflectionRadius, kReflection);
  // The upper lid's edge shades the top of the opening.
  canvas.ellipse(cx, cy - openingY, openingX * 0.9, kLidLineMm * mmY + 0.4, kLid);
}

}  // namespace

std::vector<std::uint8_t> renderEyePicture(const EyeScene& scene, int width, int height,
                                           std::uint64_t noiseSeed) {
  Canvas canvas(width, height);
  const double sx = static_cast<double>(width) / scene.cameraWidth;
  const double sy = static_cast<double>(height) / scene.cameraHeight;
  // The left eye is on the camera's left; the reflection sits on each
  // eye's nose side.
  drawEye(canvas, scene.left, sx, sy, -1);
  drawEye(canvas, scene.right, sx, sy, +1);
  canvas.addNoise(noiseSeed);
  return canvas.bytes();
}

}  // namespace tiravo::sim
