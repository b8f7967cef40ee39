#include "gaze/sample_hooks.h"

#include <atomic>

namespace tiravo {

// Filled by the AOI module: hit test on raw gaze, remarks and trigger byte.
void CheckAOIHitOnRawGaze(const GazeSampleStruct&) {}

// Filled by the AOI module: hit test on fixation starts and ends.
void CheckAOIHitOnFixation(const GazeEventStruct&) {}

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
