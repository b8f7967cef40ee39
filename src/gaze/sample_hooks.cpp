// The hook points of the sample path: calls into the AOI tests and the
// tracking monitor above it, through the library's wiring (UpwardCalls).
#include "gaze/sample_hooks.h"

#include "state/upward_calls.h"

namespace tiravo {

void CheckAOIHitOnRawGaze(const GazeSampleStruct& sample) {
  if (auto test = Upward().aoiRawGaze) test(sample);
}

void CheckAOIHitOnFixation(const GazeEventStruct& event) {
  if (auto test = Upward().aoiFixation) test(event);
}

void UpdateTrackingMonitorInputs(const TrackingMonitorInputs& inputs) {
  if (auto update = Upward().trackingMonitorInputs) update(inputs);
}

}  // namespace tiravo
