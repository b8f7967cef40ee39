// The gaze filter chain of the sample path: a switch that the application
// turns on and off, and the chain that the receive thread runs over every
// decoded sample while the switch is on. Only what callers poll or receive by
// callback is filtered; the raw-gaze AOI test and the tracking monitor see
// the sample before the chain.
#pragma once

#include "TiravoAPI.h"
#include "filters/fixation_average_filter.h"
#include "filters/heuristic_filter.h"

namespace tiravo {

// The spike filter, then the fixation average filter. Their state (held
// samples, history, averages) lives as long as the chain: switching
// filtering off or on, connecting and disconnecting do not reset it.
class FilterChain {
 public:
  GazeSampleStruct Apply(const GazeSampleStruct& sample) {
    return fixationAverage_.Apply(heuristic_.Apply(sample));
  }

 private:
  HeuristicFilter heuristic_;
  FixationAverageFilter fixationAverage_;
};

// Whether the receive thread should run ApplyFilterChain over new samples.
// Read once per sample without a lock; a change takes effect from the next.
bool IsFilterEnabled();
// Written by caller threads; off when the library is loaded.
void SetFilterEnabled(bool enabled);

// Runs the library's one chain over sample in place. Called by the receive
// thread only, and only while enabled; the chain needs no lock.
void ApplyFilterChain(GazeSampleStruct& sample);

}  // namespace tiravo
