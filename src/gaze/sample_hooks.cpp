#include "gaze/sample_hooks.h"

namespace tiravo {

// The AOI tests' hook points are in gaze/aoi_hooks.cpp.

// Filled by the tracking monitor: store the inputs, signal its drawing thread.
void UpdateTrackingMonitorInputs(const TrackingMonitorInputs&) {}

}  // namespace tiravo
