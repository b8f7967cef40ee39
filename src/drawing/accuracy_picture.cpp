/*
 * Draws the validation result into one buffer and copies the finished picture to the window's and
 * the caller's buffers, so neither copy takes part in the drawing. Each drawing first settles the
 * size, then paints background, targets and gaze in that order, so gaze discs lie over the
 * targets.
 */
#include "drawing/accuracy_picture.h"

#include <algorithm>

#include "drawing/ellipse.h"
#include "state/library_state.h"

namespace tiravo {

namespace {

constexpr int kGazeDiscRadius = 15;

// Scales area coordinates onto the picture.
struct AreaScale {
  double x;
  double y;
  int64_t X(double v) const { return TruncateCoordinate(v * x); }
  int64_t Y(double v) const { return TruncateCoordinate(v * y); }
};

// -1.0 stands for a value the server's reply did not carry: such an eye has
// no measured position, so it draws no gaze disc (not one at the corner).
constexpr double kNoAnswer = -1.0;
bool IsAnswered(double x, double y) { return x != kNoAnswer && y != kNoAnswer; }

// Copies as many bytes as the source has, so the target must be at least as large; the three
// buffers meet this because they are allocated together.
void CopyPixels(const PixelBuffer& from, PixelBuffer& to) {
  std::copy(from.Bytes(), from.Bytes() + from.ByteSize(), to.Bytes());
}

}  // namespace

bool AccuracyMonitorPicture::SetAccuracyMonitorResolution(int w, int h) {
  if (w < 1 || h < 1) return false;
  // An area 1022 wide gives 1022 + 2 = 1024. The size check runs on this widened value, at 3 bytes
  // a pixel, before any member changes.
  const int64_t width = int64_t{w} + w % 4;
  if (width * h * 3 > kMaxPictureBytes) return false;
  if (width != width_ || h != height_) {
    width_ = static_cast<int>(width);
    height_ = h;
    drawing_ = PixelBuffer(width_, height_, PixelFormat::Bgr24);
    windowCopy_ = PixelBuffer(width_, height_, PixelFormat::Bgr24);
    callerCopy_ = PixelBuffer(width_, height_, PixelFormat::Bgr24);
  }
  return true;
}

void AccuracyMonitorPicture::FillPicture(Colour colour) { drawing_.Fill(colour); }

bool AccuracyMonitorPicture::DrawAccuracyMonitor(const AccuracyScene& scene) {
  if (!SetAccuracyMonitorResolution(scene.areaWidth, scene.areaHeight)) return false;
  const Colour foreground = Grey(scene.foregroundBrightness);
  // With an area 1022 wide and a picture 1024 wide, x = 600 becomes 601.17 and is cut to 601. The
  // height is taken over unchanged, so the y factor is 1.
  const AreaScale scale{static_cast<double>(width_) / scene.areaWidth,
                        static_cast<double>(height_) / scene.areaHeight};
  FillPicture(Grey(scene.backgroundBrightness));
  for (const CalibPointStruct& point : scene.points) {
    const int64_t x = scale.X(point.positionX);
    const int64_t y = scale.Y(point.positionY);
    DrawFilledEllipse(drawing_, x, y, scale.X(scene.targetSize), scale.Y(scene.targetSize),
                      foreground);
    // The division is done in whole numbers before scaling: a target size of 12 gives a centre of
    // 2, and a size below 5 gives 0.
    DrawFilledEllipse(drawing_, x, y, scale.X(scene.targetSize / 5), scale.Y(scene.targetSize / 5),
                      kPureRed);
  }
  const int64_t gazeRadiusX = scale.X(kGazeDiscRadius);
  const int64_t gazeRadiusY = scale.Y(kGazeDiscRadius);
  const auto drawGaze = [&](double x, double y) {
    // One missing coordinate is enough to leave the disc out.
    if (!IsAnswered(x, y)) return;
    DrawFilledEllipse(drawing_, scale.X(x), scale.Y(y), gazeRadiusX, gazeRadiusY, kPureRed);
  };
  for (const AccuracyGaze& gaze : scene.gaze) {
    if (scene.trackedEye == EyeModeSetting::kLeft || scene.trackedEye == EyeModeSetting::kBoth) {
      drawGaze(gaze.leftX, gaze.leftY);
    } else if (scene.trackedEye == EyeModeSetting::kRight) {
      drawGaze(gaze.rightX, gaze.rightY);
    }
  }
  CopyPixels(drawing_, callerCopy_);
  CopyPixels(drawing_, windowCopy_);
  return true;
}

}  // namespace tiravo
