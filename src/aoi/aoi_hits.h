// Hit detection of the AOIs: the tests of each raw sample and of each
// fixation start and end (on the receive thread), and the re-evaluation
// after the exported functions changed the list. They run only while a
// trigger port is defined; each one catches and logs its own failures.
#pragma once

#include "TiravoAPI.h"

namespace tiravo {

// Tests the sample's gaze against the enabled raw-gaze AOIs, writes the
// trigger byte and sends the entering and leaving remarks that are due.
void CheckAOIHit(const GazeSampleStruct& sample);

// Tests a fixation start (duration 0) or end against the enabled fixation
// AOIs of its eye, writes the trigger byte and sends the remarks.
void CheckAOIHit(const GazeEventStruct& event);

// Recomputes the trigger byte from the newest decoded sample after a change
// of the list; marks AOIs that gaze is in now as entered (their remarks go
// out with the next raw test). The caller holds the list's lock.
void UpdateAOIHit();

}  // namespace tiravo
