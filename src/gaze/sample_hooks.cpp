#include "gaze/sample_hooks.h"

namespace tiravo {

// Filled by the AOI module: hit test on raw gaze, remarks and trigger byte.
void CheckAOIHitOnRawGaze(const GazeSampleStruct&) {}

// Filled by the AOI module: hit test on fixation starts and ends.
void CheckAOIHitOnFixation(const GazeEventStruct&) {}

// Filled by the tracking monitor: store the inputs, signal its drawing thread.
void UpdateTrackingMonitorInputs(const TrackingMonitorInputs&) {}

}  // namespace tiravo
