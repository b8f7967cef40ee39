// The calibration module's state, owned by the library object (core/library.h) and
// reached with Module<CalibrationModule>() (state/module.h).
#pragma once

#include "state/module.h"

namespace tiravo {

struct CalibrationModule {};

}  // namespace tiravo
