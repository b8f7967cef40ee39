// The filters module's state, owned by the library object (core/library.h) and
// reached with Module<FiltersModule>() (state/module.h).
#pragma once

#include "state/module.h"

namespace tiravo {

struct FiltersModule {};

}  // namespace tiravo
