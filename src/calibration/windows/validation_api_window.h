// The validation target window: shown by ValidationVisualizationThread
// once the first validation point is due, its target moved from point to
// point as the server answers, closed at the end of the validation.
#pragma once

#include "calibration/windows/api_window.h"

namespace tiravo {

class ValidationApiWindow : public ApiWindow {
 public:
  ValidationApiWindow();

  // Shows the window on the calibration area with the validation point due
  // now and returns once it has been closed; no window when the area is not
  // usable.
  void ShowValidationApiWindow();
  // Animates the shown target from `from` to `to`; nothing when no window
  // is shown.
  void MoveValidationTarget(CalibPointStruct from, CalibPointStruct to);
  // 1, or kNoWindowToClose.
  int CloseValidationApiWindow();
};

// `validationWindow`.
ValidationApiWindow& ValidationTargetWindow();

}  // namespace tiravo
