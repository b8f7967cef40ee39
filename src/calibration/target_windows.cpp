#include "calibration/target_windows.h"

namespace tiravo {

TargetWindowHooks& TargetWindows() {
  static TargetWindowHooks hooks;
  return hooks;
}

std::atomic<bool>& CalibrationWindowOpen() {
  static std::atomic<bool> open{false};
  return open;
}

std::atomic<bool>& ValidationWindowOpen() {
  static std::atomic<bool> open{false};
  return open;
}

}  // namespace tiravo
