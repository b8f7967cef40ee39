// The library's wiring, in one place: the table of the words the server
// sends with their handlers (core/wiring.cpp defines the receive loop's
// DispatchTable), and the calls between modules that includes, which run
// downwards, cannot make themselves (UpwardCalls, the calibration's target
// window hooks, the calibration points' geometry requests).
#pragma once

#include "state/upward_calls.h"

namespace tiravo {

class Library;

// Fills the calls between the modules of a library object that is being
// built; from its constructor, before any of its threads runs.
void WireModules(Library& library);

// The geometry requests that the calibration points make (tr_GetCalibrationPoint
// and the changes of LYN points), built in core/calibration_point_geometry.cpp.
void InstallCalibrationPointGeometry();

}  // namespace tiravo
