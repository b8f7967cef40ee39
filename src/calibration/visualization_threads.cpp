#include "calibration/visualization_threads.h"

#include "TiravoAPI.h"
#include "calibration/calibration_control.h"
#include "calibration/target_windows.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"
#include "log/api_logger.h"
#include "state/connection_thread.h"

namespace tiravo {
namespace {

// How long a visualisation thread waits for its first point before it
// shows no window for this run.
constexpr int kFirstPointWaitMs = 500;

// Waits for the run's first point, then shows the window with `show` (when
// a window module installed one) until it is closed; sets `done` at the end.
void ShowTargets(const char* name, platform::Event& firstPoint, void (*show)(),
                 std::atomic<bool>& open, void (*beforeShow)(), platform::Event& done) {
  LogThreadLine(std::string("Start ") + name);
  if (show != nullptr &&
      platform::WaitForAny({&State().disconnectEvent, &firstPoint}, kFirstPointWaitMs) == 1) {
    if (beforeShow != nullptr) beforeShow();
    open = true;
    show();
    open = false;
  }
  done.Set();
  LogThreadLine(std::string("End ") + name);
}

}  // namespace

void CalibrationVisualizationThread() {
  CalibrationState& calibration = Calibration();
  ShowTargets("CalibrationVisualizationThread", calibration.pointChanged,
              TargetWindows().showCalibrationWindow, CalibrationWindowOpen(), nullptr,
              calibration.visualizationDone);
}

void ValidationVisualizationThread() {
  ValidationState& validation = Validation();
  // A shown validation walks the grid built for the window's area.
  ShowTargets("ValidationVisualizationThread", validation.pointChanged,
              TargetWindows().showValidationWindow, ValidationWindowOpen(),
              DefineChosenValidationGrid, validation.visualizationDone);
}

void StartVisualizationThread(platform::WorkerThread& thread, const char* name, void (*body)(),
                              platform::Event& done) {
  if (!StartConnectionThread(thread, name, body)) done.Set();
}

int WaitForRunEnd(platform::Event& done) {
  LibraryState& state = State();
  const std::uint64_t generation = state.connectionGeneration;
  switch (platform::WaitForAny({&state.disconnectEvent, &done}, platform::kInfinite)) {
    case 0:
      return RC_NOT_CONNECTED;
    case 1:
      // The connection may have ended while this thread was woken.
      return state.connectionGeneration == generation && state.connection.IsConnected()
                 ? RC_SUCCESS
                 : RC_NOT_CONNECTED;
    default:
      return RC_WAIT_FAILED;
  }
}

}  // namespace tiravo
