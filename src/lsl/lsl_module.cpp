#include "lsl/lsl_module.h"

#include "lsl/lsl_outlet.h"
#include "state/thread_registry.h"

namespace tiravo {

LslModule::LslModule() {
  // Ends right after the receive loop, so that it sends what the loop
  // published last before its streams end.
  Threads().Register(outletThread, "LslOutlet", 26);
}

}  // namespace tiravo
