// The geometry module's state, owned by the library object (core/library.h) and
// reached with Module<GeometryModule>() (state/module.h).
#pragma once

#include "state/module.h"

namespace tiravo {

struct GeometryModule {};

}  // namespace tiravo
