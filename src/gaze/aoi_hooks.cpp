// The AOI tests' hook points of the sample path (declared in
// gaze/sample_hooks.h): calls through the functions the AOI module installs.
#include <atomic>

#include "gaze/gaze_module.h"
#include "gaze/sample_hooks.h"

namespace tiravo {

void InstallAoiHitTests(const AoiHitTests& tests) {
  SampleHookFunctions& hooks = Module<GazeModule>().sampleHooks;
  hooks.aoiRawGazeTest = tests.onRawGaze;
  hooks.aoiFixationTest = tests.onFixation;
}

void CheckAOIHitOnRawGaze(const GazeSampleStruct& sample) {
  if (auto test = Module<GazeModule>().sampleHooks.aoiRawGazeTest.load(std::memory_order_acquire)) {
    test(sample);
  }
}

void CheckAOIHitOnFixation(const GazeEventStruct& event) {
  if (auto test =
          Module<GazeModule>().sampleHooks.aoiFixationTest.load(std::memory_order_acquire)) {
    test(event);
  }
}

}  // namespace tiravo
