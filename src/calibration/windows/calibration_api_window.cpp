#include "calibration/windows/calibration_api_window.h"

#include "calibration/calibration_control.h"
#include "calibration/calibration_setup.h"
#include "calibration/calibration_signals.h"
#include "calibration/display_information.h"

namespace tiravo {

CalibrationApiWindow::CalibrationApiWindow()
    : ApiWindow("Calibration Window", &DebugCategories::calibration) {}

void CalibrationApiWindow::ShowCalibrationApiWindow() {
  Log("DEBUG_CALIBRATION_WINDOW: Start InitCalibrationApiWindow Function");
  ApiWindowContent content;
  content.area = DisplayInformation().Snapshot().calibrationArea;
  if (!content.area.IsUsable()) {
    Log("Start InitCalibrationApiWindow Function -> display device == 0");
    return;
  }
  content.setup = CalibrationSetup().Snapshot();
  content.target = GetCurrentCalibrationPoint();
  Log("DEBUG_CALIBRATION_WINDOW: Start ShowCalibrationApiWindow Function");
  RunApiWindow(content, [] { return Calibration().running.IsRunning(); });
}

void CalibrationApiWindow::DrawCalibrationPoint(CalibPointStruct target) {
  Log("DEBUG_CALIBRATION_WINDOW: Start DrawCalibrationPoint Function");
  if (!Shown()) return;
  const CalibPointStruct from = Target();
  Animate({from.positionX, from.positionY}, target);
}

int CalibrationApiWindow::CloseCalibrationApiWindow() {
  if (!Shown()) return kNoWindowToClose;
  Log("DEBUG_CALIBRATION_WINDOW: Start CloseCalibrationApiWindow Function");
  return CloseApiWindow();
}

CalibrationApiWindow& CalibrationTargetWindow() {
  static CalibrationApiWindow window;
  return window;
}

}  // namespace tiravo
