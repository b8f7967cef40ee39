// The link module's state, owned by the library object (core/library.h) and
// reached with Module<LinkModule>() (state/module.h).
#pragma once

#include "state/module.h"

namespace tiravo {

struct LinkModule {};

}  // namespace tiravo
