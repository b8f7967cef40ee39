// The aoi module's state, owned by the library object (core/library.h) and
// reached with Module<AoiModule>() (state/module.h).
#pragma once

#include "state/module.h"

namespace tiravo {

struct AoiModule {};

}  // namespace tiravo
