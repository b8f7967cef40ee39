// The calibration target window: shown by CalibrationVisualizationThread
// once the server's first point is due, its target moved by each "ET_CHG"
// and closed by "ET_FIN" and "ET_BRK".
#pragma once

#include "calibration/windows/api_window.h"

namespace tiravo {

class CalibrationApiWindow : public ApiWindow {
 public:
  CalibrationApiWindow();

  // Shows the window on the calibration area with the current point and
  // returns once it has been closed; no window when the area is not usable.
  void ShowCalibrationApiWindow();
  // Animates the shown target to `target` (on the receive thread, about
  // 15 x 15 ms); nothing when no window is shown.
  void DrawCalibrationPoint(CalibPointStruct target);
  // 1, or kNoWindowToClose.
  int CloseCalibrationApiWindow();
};

// `calibrationWindow`.
CalibrationApiWindow& CalibrationTargetWindow();

}  // namespace tiravo
