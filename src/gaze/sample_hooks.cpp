#include "gaze/sample_hooks.h"

#include <atomic>

namespace tiravo {

// The AOI tests' hook points are in gaze/aoi_hooks.cpp.

namespace {
std::atomic<void (*)(const TrackingMonitorInputs&)> trackingMonitorInputs{nullptr};
}  // namespace

void UpdateTrackingMonitorInputs(const TrackingMonitorInputs& inputs) {
  if (auto update = trackingMonitorInputs.load()) update(inputs);
}

void InstallTrackingMonitorInputs(void (*update)(const TrackingMonitorInputs&)) {
  trackingMonitorInputs = update;
}

}  // namespace tiravo
