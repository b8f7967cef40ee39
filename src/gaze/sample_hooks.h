// The points where the gaze data path hands its records to modules that
// build on it: the AOI hit tests and the tracking monitor. All run on the
// receive thread, in the order the sample and fixation handlers call them.
#pragma once

#include <atomic>
#include <cstdint>

#include "TiravoAPI.h"

namespace tiravo {

// Raw-gaze AOI test with each decoded, unfiltered sample.
void CheckAOIHitOnRawGaze(const GazeSampleStruct& sample);

// Fixation AOI test with each decoded fixation start or end.
void CheckAOIHitOnFixation(const GazeEventStruct& event);

// The AOI module's two tests, installed once when the library is loaded;
// until then the two calls above do nothing.
struct AoiHitTests {
  void (*onRawGaze)(const GazeSampleStruct& sample) = nullptr;
  void (*onFixation)(const GazeEventStruct& event) = nullptr;
};
void InstallAoiHitTests(const AoiHitTests& tests);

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
// drawing thread, through the function the tracking monitor installs when
// the library is loaded (until then the inputs go nowhere).
void UpdateTrackingMonitorInputs(const TrackingMonitorInputs& inputs);
void InstallTrackingMonitorInputs(void (*update)(const TrackingMonitorInputs&));

// The functions installed at the hook points above; null until installed.
struct SampleHookFunctions {
  std::atomic<void (*)(const GazeSampleStruct&)> aoiRawGazeTest{nullptr};
  std::atomic<void (*)(const GazeEventStruct&)> aoiFixationTest{nullptr};
  std::atomic<void (*)(const TrackingMonitorInputs&)> trackingMonitorInputs{nullptr};
};

}  // namespace tiravo
