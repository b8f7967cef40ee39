// The aoi module's state, owned by the library object (core/library.h) and
// reached with Module<AoiModule>() (state/module.h).
#pragma once

#include "aoi/aoi_list.h"
#include "aoi/parallel_port.h"
#include "state/module.h"

namespace tiravo {

struct AoiModule {
  // The areas of interest in order of definition, guarded by `aois.lock`.
  AoiList aois;
  // The trigger output that the hit tests and tr_TestTTL write; the port's
  // device is guarded by the port's own lock.
  TriggerPort trigger;
};

}  // namespace tiravo
