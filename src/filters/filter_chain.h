// The gaze filter chain of the sample path: a switch that the application
// turns on and off, and the chain that the receive thread runs over every
// decoded sample while the switch is on.
#pragma once

#include "TiravoAPI.h"

namespace tiravo {

// Whether the receive thread should run ApplyFilterChain over new samples.
bool IsFilterEnabled();

// Runs the heuristic filter, then the fixation average filter, over sample in
// place. Called by the receive thread only, and only while enabled.
void ApplyFilterChain(GazeSampleStruct& sample);

}  // namespace tiravo
