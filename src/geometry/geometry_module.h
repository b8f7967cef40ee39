// The geometry module's state, owned by the library object (core/library.h) and
// reached with Module<GeometryModule>() (state/module.h).
#pragma once

#include "geometry/geometry_state.h"
#include "state/module.h"

namespace tiravo {

struct GeometryModule {
  // What the server told about the geometry profiles and the reply events
  // the requests wait on, guarded by its own locks.
  GeometryState geometry;
};

}  // namespace tiravo
