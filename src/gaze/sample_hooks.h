// The points where the gaze data path hands its records to modules that
// build on it: the AOI hit tests and the tracking monitor. All run on the
// receive thread, in the order the sample and fixation handlers call them.
#pragma once

#include <cstdint>

#include "TiravoAPI.h"

namespace tiravo {

// Raw-gaze AOI test with each decoded, unfiltered sample.
void CheckAOIHitOnRawGaze(const GazeSampleStruct& sample);

// Fixation AOI test with each decoded fixation start or end.
void CheckAOIHitOnFixation(const GazeEventStruct& event);

// What a LYN sample gives the tracking monitor: its time stamp and six
// values truncated toward zero.
struct TrackingMonitorInputs {
  std::int64_t timestamp = 0;
  int leftPupilX = 0;
  int leftPupilY = 0;
  int rightPupilX = 0;
  int rightPupilY = 0;
  int leftEyeZ = 0;
  int rightEyeZ = 0;
};

// Stores the inputs under the tracking monitor's input lock and wakes its
// drawing thread.
void UpdateTrackingMonitorInputs(const TrackingMonitorInputs& inputs);

}  // namespace tiravo
