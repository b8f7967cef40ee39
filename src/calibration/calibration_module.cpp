#include "calibration/calibration_module.h"

#include "calibration/keyboard_watcher.h"
#include "calibration/target_windows.h"
#include "state/thread_registry.h"

namespace tiravo {

CalibrationModule::CalibrationModule() {
  ThreadRegistry& threads = Threads();
  threads.Register(keyLoggerThread, "KeyLogger", 150,
                   {.rank = 20, .name = "KeyLogger", .body = KeyLoggerThread});
  // The runs start these themselves; their log names are older than the
  // system names the threads carry.
  threads.Register(validationVisualizationThread, "hTh_ValidationVisualizationThread", 160);
  threads.Register(validationReplyWatchThread, "ValidationReplyWatch", 170);
  threads.Register(calibrationVisualizationThread, "hTh_CalibrationVisualizationThread", 180);
}

TargetWindowHooks& TargetWindows() { return Module<CalibrationModule>().targetWindows; }

std::atomic<bool>& CalibrationWindowOpen() {
  return Module<CalibrationModule>().calibrationWindowOpen;
}

std::atomic<bool>& ValidationWindowOpen() {
  return Module<CalibrationModule>().validationWindowOpen;
}

}  // namespace tiravo
