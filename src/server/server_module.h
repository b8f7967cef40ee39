// The server module's state, owned by the library object (core/library.h) and
// reached with Module<ServerModule>() (state/module.h).
#pragma once

#include "server/application_manager.h"
#include "state/module.h"

namespace tiravo {

struct ServerModule {
  // The server programs installed and running, guarded by its own lock.
  ApplicationManager applications;
};

}  // namespace tiravo
