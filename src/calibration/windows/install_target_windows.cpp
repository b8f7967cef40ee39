/*
 * Connects the target window hooks to the two window objects, each looked up when a hook runs
 * rather than at installation.
 */
#include "calibration/windows/install_target_windows.h"

#include "calibration/target_windows.h"
#include "calibration/windows/calibration_api_window.h"
#include "calibration/windows/validation_api_window.h"

namespace tiravo {

void InstallTargetWindows() {
  TargetWindowHooks& hooks = TargetWindows();
  hooks.showCalibrationWindow = [] { CalibrationTargetWindow().ShowCalibrationApiWindow(); };
  hooks.showValidationWindow = [] { ValidationTargetWindow().ShowValidationApiWindow(); };
  // Calibration passes only the destination, as its window starts from its own last target;
  // validation names both ends.
  hooks.moveCalibrationTarget = [](CalibPointStruct to) {
    CalibrationTargetWindow().DrawCalibrationPoint(to);
  };
  hooks.moveValidationTarget = [](CalibPointStruct from, CalibPointStruct to) {
    ValidationTargetWindow().MoveValidationTarget(from, to);
  };
  // The close's result is dropped, so closing without a window passes silently.
  hooks.closeCalibrationWindow = [] { CalibrationTargetWindow().CloseCalibrationApiWindow(); };
  hooks.closeValidationWindow = [] { ValidationTargetWindow().CloseValidationApiWindow(); };
}

}  // namespace tiravo
