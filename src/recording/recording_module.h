// The recording module's state, owned by the library object (core/library.h) and
// reached with Module<RecordingModule>() (state/module.h).
#pragma once

#include "state/module.h"

namespace tiravo {

struct RecordingModule {};

}  // namespace tiravo
