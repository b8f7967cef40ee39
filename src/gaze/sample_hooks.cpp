#include "gaze/sample_hooks.h"

#include <atomic>

namespace tiravo {

namespace {
std::atomic<void (*)(const GazeSampleStruct&)> aoiRawGazeTest{nullptr};
std::atomic<void (*)(const GazeEventStruct&)> aoiFixationTest{nullptr};
}  // namespace

void InstallAoiHitTests(const AoiHitTests& tests) {
  aoiRawGazeTest = tests.onRawGaze;
  aoiFixationTest = tests.onFixation;
}

// The AOI module's hit test on raw gaze: remarks and trigger byte.
void CheckAOIHitOnRawGaze(const GazeSampleStruct& sample) {
  if (auto test = aoiRawGazeTest.load(std::memory_order_acquire)) test(sample);
}

// The AOI module's hit test on fixation starts and ends.
void CheckAOIHitOnFixation(const GazeEventStruct& event) {
  if (auto test = aoiFixationTest.load(std::memory_order_acquire)) test(event);
}

// Filled by the tracking monitor: store the inputs, signal its drawing thread.
void UpdateTrackingMonitorInputs(const TrackingMonitorInputs&) {}

}  // namespace tiravo
