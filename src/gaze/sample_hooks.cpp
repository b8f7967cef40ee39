#include "gaze/sample_hooks.h"

#include <atomic>

#include "gaze/gaze_module.h"

namespace tiravo {

// The AOI tests' hook points are in gaze/aoi_hooks.cpp.

void UpdateTrackingMonitorInputs(const TrackingMonitorInputs& inputs) {
  if (auto update = Module<GazeModule>().sampleHooks.trackingMonitorInputs.load()) update(inputs);
}

void InstallTrackingMonitorInputs(void (*update)(const TrackingMonitorInputs&)) {
  Module<GazeModule>().sampleHooks.trackingMonitorInputs = update;
}

}  // namespace tiravo
