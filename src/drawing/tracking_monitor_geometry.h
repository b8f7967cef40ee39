// What the tracking monitor knows about a LYN tracker's camera: its picture
// size, whether its x axis runs mirrored to the monitor's, and the limits of
// the head box (camera pixels for x and y, the unit of the eye distance for
// z). Outer limits are the edge of the head box, inner ones the start of the
// warning zone before it.
#pragma once

#include <array>

namespace tiravo {

struct HeadBoxRange {
  double outerMin = 0.0;
  double innerMin = 0.0;
  double innerMax = 0.0;
  double outerMax = 0.0;
};

struct TrackingMonitorGeometry {
  double cameraWidth = 1280.0;
  double cameraHeight = 1024.0;
  // x becomes cameraWidth - x before it is drawn.
  bool mirrored = true;
  HeadBoxRange x;
  HeadBoxRange y;
  // Near is min, far is max.
  HeadBoxRange distance;
};

// What decides the geometry besides the sub kind.
struct TrackingMonitorCamera {
  int deviceSubKind = 0;
  // The server is 2.9.9 or newer: a LYN OEM tracker (sub kind 4) then
  // reports its own distance limits.
  bool reportsHeadBox = false;
  // The server is 2.10.0 or newer: a LYN OEM tracker then sends positions
  // already mirrored.
  bool sendsMirrored = false;
  // The distances the server reported: near outer, near inner, far inner,
  // far outer.
  std::array<int, 4> reportedDistances{};
};

// The FireWire camera (sub kind 1) is 1388 x 1038; every other sub kind,
// the plain LYN camera (0) among them, is treated as the 1280 x 1024 camera
// of the USB and OEM trackers. x limits are 15, 25, 75 and 85 % of the
// camera width, y limits 10, 20, 80 and 90 % of its height.
TrackingMonitorGeometry TrackingMonitorGeometryFor(const TrackingMonitorCamera& camera);

}  // namespace tiravo
