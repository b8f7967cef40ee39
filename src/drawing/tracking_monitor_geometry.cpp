#include "drawing/tracking_monitor_geometry.h"

namespace tiravo {
namespace {

constexpr int kFireWire = 1;
constexpr int kOem = 4;

}  // namespace

TrackingMonitorGeometry TrackingMonitorGeometryFor(const TrackingMonitorCamera& camera) {
  TrackingMonitorGeometry geometry;
  if (camera.deviceSubKind == kFireWire) {
    geometry.cameraWidth = 1388.0;
    geometry.cameraHeight = 1038.0;
    // The FireWire camera has no warning zone of its own for distance: 25
    // of its 130 millimetres at each end, as the others' zones are about
    // a sixth to a fifth of their range.
    geometry.x = {208.2, 347.0, 1041.0, 1179.8};
    geometry.y = {103.8, 207.6, 830.4, 934.2};
    geometry.distance = {620.0, 645.0, 725.0, 750.0};
  } else {
    geometry.x = {192.0, 320.0, 960.0, 1088.0};
    geometry.y = {102.4, 204.8, 819.2, 921.6};
    geometry.distance = {570.0, 600.0, 720.0, 757.8947368421053};
  }
  if (camera.deviceSubKind == kOem) {
    geometry.mirrored = !camera.sendsMirrored;
    if (camera.reportsHeadBox) {
      const std::array<int, 4>& d = camera.reportedDistances;
      geometry.distance = {static_cast<double>(d[0]), static_cast<double>(d[1]),
                           static_cast<double>(d[2]), static_cast<double>(d[3])};
    }
  }
  return geometry;
}

}  // namespace tiravo
