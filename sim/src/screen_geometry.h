// Where the simulated person sits before the screen, so that screen pixels
// and degrees of visual angle convert: the eyes are kViewingDistanceMm in
// front of the centre of the calibration area ("ET_CSZ"), whose pixels are
// kPixelPitchMm apart. Angles are per axis, from the centre of the area.
#pragma once

namespace tiravo::sim {

// Degrees of visual angle on each axis.
struct AngularOffset {
  double x = 0.0;
  double y = 0.0;
};

struct ScreenGeometry {
  static constexpr double kViewingDistanceMm = 600.0;
  static constexpr double kPixelPitchMm = 0.277;  // a 24-inch 1920 x 1080 display

  double width = 1920.0;  // pixels
  double height = 1080.0;

  double degreesX(double x) const;
  double degreesY(double y) const;
  double pixelX(double degrees) const;
  double pixelY(double degrees) const;
  // How far apart two positions (pixels) look, per axis, 0 or more.
  AngularOffset separation(double x1, double y1, double x2, double y2) const;
};

}  // namespace tiravo::sim
