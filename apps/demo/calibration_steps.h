// The calibration and the validation, each point printed as it is done. With
// `show` the library draws the targets in its own window; without it the
// tracker's person (the simulator's) follows the points unseen.
#pragma once

#include <optional>
#include <vector>

#include "TiravoAPI.h"
#include "call_check.h"

namespace tiravo::demo {

struct CalibrationChoice {
  int points = 5;
  bool show = false;
};

struct CalibrationResult {
  bool calibrated = false;               // false: the tracker kind has no calibration (said)
  std::vector<CalibPointStruct> points;  // in the order shown
};

// Sets up and runs the calibration; nothing when it failed (reported
// through `check`).
std::optional<CalibrationResult> RunCalibration(const CalibrationChoice& choice,
                                                const CallCheck& check);

// Validates the calibration and returns its accuracy (with `show`, the
// library's accuracy monitor shows it too); nothing when it failed.
std::optional<AccuracyResultStruct> RunValidation(bool show, const CallCheck& check);

}  // namespace tiravo::demo
