// The seam to the library's target windows. A window module installs its
// functions here; while none is installed, no window is shown and the
// visualisation threads end at once.
#pragma once

#include <atomic>

#include "TiravoAPI.h"

namespace tiravo {

struct TargetWindowHooks {
  // Shows the window and returns when it has been closed; runs on the
  // visualisation thread.
  void (*showCalibrationWindow)() = nullptr;
  void (*showValidationWindow)() = nullptr;
  // Moves the shown target to the point (on the receive thread).
  void (*moveCalibrationTarget)(CalibPointStruct to) = nullptr;
  void (*moveValidationTarget)(CalibPointStruct from, CalibPointStruct to) = nullptr;
  // Closes the shown window (from any thread).
  void (*closeCalibrationWindow)() = nullptr;
  void (*closeValidationWindow)() = nullptr;
  // Draws the accuracy picture at the end of a validation.
  void (*drawAccuracyMonitor)() = nullptr;
  // Shows the accuracy picture in its window unless that is open.
  int (*showAccuracyMonitor)() = nullptr;
};

// Installed once when the library is loaded, before any connection.
TargetWindowHooks& TargetWindows();

// Each window's `open` flag: set while it is shown.
std::atomic<bool>& CalibrationWindowOpen();
std::atomic<bool>& ValidationWindowOpen();

}  // namespace tiravo
