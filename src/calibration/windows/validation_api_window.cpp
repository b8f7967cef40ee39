#include "calibration/windows/validation_api_window.h"

#include "calibration/calibration_setup.h"
#include "calibration/display_information.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"

namespace tiravo {

ValidationApiWindow::ValidationApiWindow()
    : ApiWindow("Validation Window", &DebugCategories::validation) {}

void ValidationApiWindow::ShowValidationApiWindow() {
  Log("DEBUG_VALIDATION_WINDOW: Start InitValidationApiWindow Function");
  ApiWindowContent content;
  content.area = DisplayInformation().Snapshot().calibrationArea;
  if (!content.area.IsUsable()) return;
  content.setup = CalibrationSetup().Snapshot();
  content.target = ValidationWindow().CurrentPoint();
  Log("DEBUG_VALIDATION_WINDOW: Start ShowValidationApiWindow Function");
  RunApiWindow(content, [] {
    return Validation().running.IsRunning() && ValidationWindow().currentNumber() > 0;
  });
}

void ValidationApiWindow::MoveValidationTarget(CalibPointStruct from, CalibPointStruct to) {
  if (!Shown()) return;
  Animate({from.positionX, from.positionY}, to);
}

int ValidationApiWindow::CloseValidationApiWindow() {
  if (!Shown()) return kNoWindowToClose;
  Log("DEBUG_VALIDATION_WINDOW: Start CloseValidationApiWindow Function");
  return CloseApiWindow();
}

ValidationApiWindow& ValidationTargetWindow() {
  static ValidationApiWindow window;
  return window;
}

}  // namespace tiravo
