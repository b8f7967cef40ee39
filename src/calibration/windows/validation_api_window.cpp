/*
 * Ties the shared target window to a validation run: the current validation point is the first
 * target, and RunApiWindow holds the calling thread until the window ends.
 */
#include "calibration/windows/validation_api_window.h"

#include "calibration/calibration_module.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"

namespace tiravo {

ValidationApiWindow::ValidationApiWindow()
    : ApiWindow("Validation Window", &DebugCategories::validation) {}

void ValidationApiWindow::ShowValidationApiWindow() {
  Log("DEBUG_VALIDATION_WINDOW: Start InitValidationApiWindow Function");
  const std::optional<ApiWindowContent> content =
      ContentOnCalibrationArea(ValidationWindow().CurrentPoint());
  if (!content) return;
  Log("DEBUG_VALIDATION_WINDOW: Start ShowValidationApiWindow Function");
  // A running validation is not enough: with a current number of 0 or below, no window opens.
  RunApiWindow(*content, [] {
    return Validation().running.IsRunning() && ValidationWindow().currentNumber() > 0;
  });
}

void ValidationApiWindow::MoveValidationTarget(CalibPointStruct from, CalibPointStruct to) {
  // Starts from the caller's point, not from the target the window holds.
  Animate({from.positionX, from.positionY}, to);
}

int ValidationApiWindow::CloseValidationApiWindow() {
  return CloseApiWindow("DEBUG_VALIDATION_WINDOW: Start CloseValidationApiWindow Function");
}

ValidationApiWindow& ValidationTargetWindow() {
  return Module<CalibrationModule>().validationWindow;
}

}  // namespace tiravo
