// The recording module's state, owned by the library object (core/library.h) and
// reached with Module<RecordingModule>() (state/module.h).
#pragma once

#include "platform/sync.h"
#include "state/module.h"

namespace tiravo {

struct RecordingModule {
  // Set by every "ET_BIN" reply (BinocularModeReply()).
  platform::Event binocularModeReply;
};

}  // namespace tiravo
