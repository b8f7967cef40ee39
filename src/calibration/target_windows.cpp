#include "calibration/target_windows.h"

#include "calibration/calibration_module.h"

namespace tiravo {

TargetWindowHooks& TargetWindows() { return Module<CalibrationModule>().targetWindows; }

std::atomic<bool>& CalibrationWindowOpen() {
  return Module<CalibrationModule>().calibrationWindowOpen;
}

std::atomic<bool>& ValidationWindowOpen() {
  return Module<CalibrationModule>().validationWindowOpen;
}

}  // namespace tiravo
