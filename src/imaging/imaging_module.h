// The imaging module's state, owned by the library object (core/library.h) and
// reached with Module<ImagingModule>() (state/module.h).
#pragma once

#include "state/module.h"

namespace tiravo {

struct ImagingModule {};

}  // namespace tiravo
