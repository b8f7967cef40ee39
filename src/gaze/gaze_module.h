// The gaze module's state, owned by the library object (core/library.h) and
// reached with Module<GazeModule>() (state/module.h).
#pragma once

#include "state/module.h"

namespace tiravo {

struct GazeModule {};

}  // namespace tiravo
