// The exported filter functions: switching the gaze filter chain on and off,
// and storing a filter configuration.
#include <string_view>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "filters/filter_chain.h"
#include "filters/filter_configuration.h"
#include "state/library_state.h"

using namespace tiravo;

namespace {

// Switching needs no connection and cannot fail. Only the start line can
// (out of memory), and that must not keep the switch from taking effect:
// the call then still does what its RC_SUCCESS says.
int SwitchFilterChain(std::string_view logName, bool enabled) noexcept {
  try {
    LogApiStart(logName);
  } catch (...) {
    LogApiFailure({logName, RC_SUCCESS});
  }
  SetFilterEnabled(enabled);
  return RC_SUCCESS;
}

}  // namespace

extern "C" {

TR_EXPORT int TR_API tr_EnableGazeDataFilter(void) {
  return SwitchFilterChain("tr_EnableGazeDataFilter", true);
}

TR_EXPORT int TR_API tr_DisableGazeDataFilter(void) {
  return SwitchFilterChain("tr_DisableGazeDataFilter", false);
}

// Its start line carries the name under which the filter set-up was known.
TR_EXPORT int TR_API tr_ConfigureFilter(int kind, int* parameters) {
  return GuardedCall({"tr_SetRawDataFilter", RC_NO_VALID_DATA}, [&]() -> int {
    if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
    return ConfigureFilter(kind, parameters);
  });
}

}  // extern "C"
