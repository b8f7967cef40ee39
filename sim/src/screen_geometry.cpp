/*
 * Converts between pixels and visual angle with the tangent rule for a flat screen, each axis on
 * its own.
 */
#include "screen_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tiravo::sim {
namespace {

// Gaze directions beyond this are off any screen; the limit keeps tan finite.
constexpr double kMaxDegrees = 80.0;

// 100 pixels are 27.7 mm, which at 600 mm is about 2.64 degrees.
double degreesOf(double pixelsFromCentre) {
  return std::atan(pixelsFromCentre * ScreenGeometry::kPixelPitchMm /
                   ScreenGeometry::kViewingDistanceMm) *
         180.0 / std::numbers::pi;
}

double pixelsOf(double degrees) {
  // The clamp caps the result at about 12,284 pixels from the centre, so larger angles do not
  // convert back to themselves.
  const double radians = std::clamp(degrees, -kMaxDegrees, kMaxDegrees) * std::numbers::pi / 180.0;
  return std::tan(radians) * ScreenGeometry::kViewingDistanceMm / ScreenGeometry::kPixelPitchMm;
}

}  // namespace

double ScreenGeometry::degreesX(double x) const { return degreesOf(x - width / 2.0); }
double ScreenGeometry::degreesY(double y) const { return degreesOf(y - height / 2.0); }
double ScreenGeometry::pixelX(double degrees) const { return width / 2.0 + pixelsOf(degrees); }
double ScreenGeometry::pixelY(double degrees) const { return height / 2.0 + pixelsOf(degrees); }

// Each position is converted before subtracting, because the same pixel gap spans a smaller angle
// near the edge than at the centre.
AngularOffset ScreenGeometry::separation(double x1, double y1, double x2, double y2) const {
  return {std::fabs(degreesX(x1) - degreesX(x2)), std::fabs(degreesY(y1) - degreesY(y2))};
}

}  // namespace tiravo::sim
