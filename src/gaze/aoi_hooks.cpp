// The AOI tests' hook points of the sample path (declared in
// gaze/sample_hooks.h): calls through the functions the AOI module installs.
#include <atomic>

#include "gaze/sample_hooks.h"

namespace tiravo {
namespace {

std::atomic<void (*)(const GazeSampleStruct&)> aoiRawGazeTest{nullptr};
std::atomic<void (*)(const GazeEventStruct&)> aoiFixationTest{nullptr};

}  // namespace

void InstallAoiHitTests(const AoiHitTests& tests) {
  aoiRawGazeTest = tests.onRawGaze;
  aoiFixationTest = tests.onFixation;
}

void CheckAOIHitOnRawGaze(const GazeSampleStruct& sample) {
  if (auto test = aoiRawGazeTest.load(std::memory_order_acquire)) test(sample);
}

void CheckAOIHitOnFixation(const GazeEventStruct& event) {
  if (auto test = aoiFixationTest.load(std::memory_order_acquire)) test(event);
}

}  // namespace tiravo
