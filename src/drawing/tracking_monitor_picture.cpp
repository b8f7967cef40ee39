#include "drawing/tracking_monitor_picture.h"

#include <cmath>
#include <cstring>

#include "drawing/arrow_glyphs.h"
#include "drawing/ellipse.h"

namespace tiravo {
namespace {

constexpr Colour kEyeFound{255, 255, 255};
constexpr Colour kEyeNotFound{128, 128, 128};
constexpr int kSideArrowSize = 30;
constexpr int kDistanceArrowSize = 25;

// An arrow in a warning zone: orange to yellow, its green the low byte of
// the (negative) distance into the zone, so 255 at the inner limit.
Colour WarningColour(double intoZone) {
  auto green = static_cast<std::uint8_t>(TruncateCoordinate(intoZone) & 0xFF);
  if (green == 0) green = 255;
  return {255, green, 0};
}

struct ArrowRow {
  bool shown;
  ArrowGlyph glyph;
  int size;
  double anchorX;  // fractions of the picture
  double anchorY;
  std::optional<double> intoZone;  // a warning; none: red
};

// Each row is tested and drawn by itself, in this order, so that at an
// outer limit both the warning and (last) the red arrow are drawn.
void DrawArrows(PixelBuffer& picture, double x, double y, double z,
                const TrackingMonitorGeometry& g) {
  const HeadBoxRange& gx = g.x;
  const HeadBoxRange& gy = g.y;
  const HeadBoxRange& gz = g.distance;
  const ArrowRow rows[] = {
      {gy.outerMin <= y && y < gy.innerMin, ArrowGlyph::kDown, kSideArrowSize, 0.5, 0.09,
       y - gy.innerMin},
      {y <= gy.outerMin, ArrowGlyph::kDown, kSideArrowSize, 0.5, 0.09, std::nullopt},
      {gy.innerMax < y && y <= gy.outerMax, ArrowGlyph::kUp, kSideArrowSize, 0.5, 0.78,
       gy.innerMax - y},
      {y >= gy.outerMax, ArrowGlyph::kUp, kSideArrowSize, 0.5, 0.78, std::nullopt},
      {gx.outerMin < x && x < gx.innerMin, ArrowGlyph::kRight, kSideArrowSize, 0.07, 0.5,
       x - gx.innerMin},
      {x < gx.outerMin, ArrowGlyph::kRight, kSideArrowSize, 0.07, 0.5, std::nullopt},
      {gx.innerMax < x && x < gx.outerMax, ArrowGlyph::kLeft, kSideArrowSize, 0.93, 0.5,
       gx.innerMax - x},
      {x > gx.outerMax, ArrowGlyph::kLeft, kSideArrowSize, 0.93, 0.5, std::nullopt},
      {gz.outerMin <= z && z < gz.innerMin, ArrowGlyph::kMoveBack, kDistanceArrowSize, 0.5, 0.9,
       z - gz.innerMin},
      {z < gz.outerMin, ArrowGlyph::kMoveBack, kDistanceArrowSize, 0.5, 0.9, std::nullopt},
      {gz.innerMax < z && z <= gz.outerMax, ArrowGlyph::kComeCloser, kDistanceArrowSize, 0.5, 0.93,
       gz.innerMax - z},
      {z > gz.outerMax, ArrowGlyph::kComeCloser, kDistanceArrowSize, 0.5, 0.93, std::nullopt},
  };
  for (const ArrowRow& row : rows) {
    if (!row.shown) continue;
    // W / 2 and H / 2 are whole; the other anchors are truncated products.
    const int64_t ax = row.anchorX == 0.5 ? picture.Width() / 2
                                          : TruncateCoordinate(row.anchorX * picture.Width());
    const int64_t ay = row.anchorY == 0.5 ? picture.Height() / 2
                                          : TruncateCoordinate(row.anchorY * picture.Height());
    const Colour colour = row.intoZone ? WarningColour(*row.intoZone) : kPureRed;
    DrawArrowGlyph(picture, row.glyph, ax, ay, row.size, colour);
  }
}

void CopyPicture(const PixelBuffer& from, PixelBuffer& to) {
  std::memcpy(to.Bytes(), from.Bytes(), from.ByteSize());
}

}  // namespace

TrackingMonitorPicture::TrackingMonitorPicture() {
  // A vertical gradient from grey 120 at the top to nearly black, computed
  // per pixel index as 120 * (N - i) / N.
  const std::int64_t n = static_cast<std::int64_t>(kWidth) * kHeight;
  std::uint8_t* bytes = background_.Bytes();
  for (std::int64_t i = 0; i < n; ++i) {
    const auto grey = static_cast<std::uint8_t>(120 * (n - i) / n);
    std::memset(bytes + i * 3, grey, 3);
  }
}

bool TrackingMonitorPicture::IsFrameDue(std::int64_t inputTime, std::int64_t lastDrawTime) {
  const std::int64_t sinceLast = inputTime - lastDrawTime;
  return sinceLast > 1'000'000 / kMaxFramesPerSecond || sinceLast < 0;
}

std::optional<std::int64_t> TrackingMonitorPicture::TakeFrame(std::int64_t inputTime) {
  if (!IsFrameDue(inputTime, lastDrawTime_)) return std::nullopt;
  const std::int64_t sinceLast = inputTime - lastDrawTime_;
  lastDrawTime_ = inputTime;
  return sinceLast > 0 ? 1'000'000 / sinceLast : 0;
}

std::size_t TrackingMonitorPicture::DrawingBuffer() const {
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    if (i != output_ && i != handedOut_) return i;
  }
  return output_;  // not reached: three buffers, two taken at most
}

void TrackingMonitorPicture::DrawEyes(PixelBuffer& picture, double centreX, double centreY,
                                      double distance, Colour first, Colour second,
                                      const TrackingMonitorGeometry& geometry) {
  const HeadBoxRange& d = geometry.distance;
  const double span = (d.outerMin - d.outerMax) * 1.5;
  // 1 at the far edge of the head box, growing as the user comes closer.
  const double k = span != 0.0 ? 1.0 + (distance - d.outerMax) / span : 1.0;
  const double px = centreX / geometry.cameraWidth * kWidth;
  const double py = centreY / geometry.cameraHeight * kHeight;
  const int64_t row = TruncateCoordinate(py);
  const int64_t rx = TruncateCoordinate(15.0 * k);
  const int64_t ry = TruncateCoordinate(10.0 * k);
  DrawFilledEllipse(picture, TruncateCoordinate(px - 22.5 * k), row, rx, ry, first);
  DrawFilledEllipse(picture, TruncateCoordinate(px + 22.5 * k), row, rx, ry, second);
}

void TrackingMonitorPicture::Draw(const TrackingMonitorEyes& eyes,
                                  const TrackingMonitorGeometry& geometry) {
  // Only a found eye is mirrored: 0 (not found) and the negative "not
  // read" values stay what they are.
  const auto mirror = [&](double x) {
    return geometry.mirrored && x > 0.0 ? geometry.cameraWidth - x : x;
  };
  const double lx = mirror(eyes.leftX);
  const double ly = eyes.leftY;
  const double rx = mirror(eyes.rightX);
  const double ry = eyes.rightY;
  const bool left = lx > 0.0 && ly > 0.0;
  const bool right = rx > 0.0 && ry > 0.0;
  const bool leftMissing = lx == 0.0 && ly == 0.0;
  const bool rightMissing = rx == 0.0 && ry == 0.0;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  Colour first = kEyeFound;
  Colour second = kEyeFound;
  if (left && rightMissing) {
    x = lx + lastEyeSpacing_ / 2.0;
    y = ly;
    z = eyes.leftDistance;
    second = kEyeNotFound;
  } else if (leftMissing && right) {
    x = rx - lastEyeSpacing_ / 2.0;
    y = ry;
    z = eyes.rightDistance;
    first = kEyeNotFound;
  } else if (left && right) {
    x = (lx + rx) / 2.0;
    y = (ly + ry) / 2.0;
    lastEyeSpacing_ = std::fabs(rx - lx);
    z = (eyes.leftDistance + eyes.rightDistance) / 2.0;
  } else {
    if (noEyesCount_ >= kFramesToHold) {
      const std::size_t next = DrawingBuffer();
      CopyPicture(background_, pictures_[next]);
      output_ = next;
    } else {
      ++noEyesCount_;  // the last picture stays
    }
    return;
  }
  const std::size_t next = DrawingBuffer();
  PixelBuffer& picture = pictures_[next];
  CopyPicture(background_, picture);
  noEyesCount_ = 0;
  DrawEyes(picture, x, y, z, first, second, geometry);
  DrawArrows(picture, x, y, z, geometry);
  output_ = next;
}

}  // namespace tiravo
