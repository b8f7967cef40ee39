/*
 * Ties the shared target window to a calibration run. Showing takes the current calibration point
 * as the first target and keeps the calling thread inside RunApiWindow until the window ends;
 * moves and the close reach the same object from outside that thread.
 */
#include "calibration/windows/calibration_api_window.h"

#include "calibration/calibration_control.h"
#include "calibration/calibration_module.h"
#include "calibration/calibration_signals.h"

namespace tiravo {

CalibrationApiWindow::CalibrationApiWindow()
    : ApiWindow("Calibration Window", &DebugCategories::calibration) {}

void CalibrationApiWindow::ShowCalibrationApiWindow() {
  Log("DEBUG_CALIBRATION_WINDOW: Start InitCalibrationApiWindow Function");
  const std::optional<ApiWindowContent> content =
      ContentOnCalibrationArea(GetCurrentCalibrationPoint());
  if (!content) {
    Log("Start InitCalibrationApiWindow Function -> display device == 0");
    return;
  }
  Log("DEBUG_CALIBRATION_WINDOW: Start ShowCalibrationApiWindow Function");
  RunApiWindow(*content, [] { return Calibration().running.IsRunning(); });
}

void CalibrationApiWindow::DrawCalibrationPoint(CalibPointStruct target) {
  Log("DEBUG_CALIBRATION_WINDOW: Start DrawCalibrationPoint Function");
  // The start is the target last handed over, which the window's thread may not have drawn yet.
  // With no window shown, Animate ends at its first SetTarget.
  const CalibPointStruct from = Target();
  Animate({from.positionX, from.positionY}, target);
}

int CalibrationApiWindow::CloseCalibrationApiWindow() {
  return CloseApiWindow("DEBUG_CALIBRATION_WINDOW: Start CloseCalibrationApiWindow Function");
}

CalibrationApiWindow& CalibrationTargetWindow() {
  return Module<CalibrationModule>().calibrationWindow;
}

}  // namespace tiravo
