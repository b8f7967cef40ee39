#include "link/link_module.h"

#include "link/calibration_parameters.h"
#include "link/connection_checks.h"
#include "state/thread_registry.h"

namespace tiravo {

LinkModule::LinkModule() {
  ThreadRegistry& threads = Threads();
  // The initial check is started by the connect itself, while it waits for
  // the server's first answer.
  threads.Register(
      intervalConnectionCheckerThread, "IntervalConnectionChecker", 10,
      {.rank = 30, .name = "IntervalConnectionChecker", .body = IntervalConnectionChecker});
  threads.Register(initialConnectionCheckerThread, "InitialConnectionChecker", 190);
}

CalibrationParameters& CalibrationSettings() { return Module<LinkModule>().calibrationParameters; }

}  // namespace tiravo
