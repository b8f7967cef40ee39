// The server module's state, owned by the library object (core/library.h) and
// reached with Module<ServerModule>() (state/module.h).
#pragma once

#include "state/module.h"

namespace tiravo {

struct ServerModule {};

}  // namespace tiravo
