// The calibration and the validation, each point printed as it is done. With
// `show` the library draws the targets in its own window; without it the
// tracker's person (the simulator's) follows the points unseen.
#pragma once

#include <optional>
#include <vector>

#include "TiravoAPI.h"
#include "call_check.h"
#include "interrupts.h"

namespace tiravo::demo {

struct CalibrationChoice {
  int points = 5;
  bool show = false;
};

struct CalibrationResult {
  bool calibrated = false;               // false: the tracker kind has no calibration (said)
  bool interrupted = false;              // true: Ctrl-C aborted it (calibrated is false)
  std::vector<CalibPointStruct> points;  // in the order shown
};

struct ValidationResult {
  bool interrupted = false;  // true: Ctrl-C aborted it, there is no accuracy
  AccuracyResultStruct accuracy{};
};

// Sets up and runs the calibration; nothing when it failed (reported
// through `check`). An interrupt aborts it at once, also while the library
// blocks in tr_Calibrate (targets shown).
std::optional<CalibrationResult> RunCalibration(const CalibrationChoice& choice,
                                                const CallCheck& check, InterruptWatch& interrupts);

// Validates the calibration and returns its accuracy (with `show`, the
// library's accuracy monitor shows it too); nothing when it failed. An
// interrupt ends it as it ends the calibration.
std::optional<ValidationResult> RunValidation(bool show, const CallCheck& check,
                                              InterruptWatch& interrupts);

}  // namespace tiravo::demo
