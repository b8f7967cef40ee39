// The inclination angle of a monitor-attached set-up, which the library
// works out when the caller leaves it below 1.
#pragma once

#include "TiravoAPI.h"

namespace tiravo {

// When value 5 is below 1: value 5 = trunc(atan(height / 600) in degrees),
// with height = (value 2 + value 3), times 0.9 when value 2 is above 200;
// the conversion to degrees takes 3.1415 for pi, not the exact value. A
// value 5 of 1 or more stays as it is.
void ComputeInclinationAngle(MonitorGeometryStruct& geometry);

}  // namespace tiravo
