#include "calibration_steps.h"

#include <chrono>
#include <cstdio>

#include "accuracy_verdict.h"
#include "point_watch.h"

namespace tiravo::demo {
namespace {

using namespace std::chrono_literals;

// How long a point may take before the run gives up: a person needs about
// a second a point; the bound only ends a run whose points never finish.
constexpr std::chrono::milliseconds kPerPointLimit = 8s;
constexpr int kLargestValidationGrid = 16;

// Aborts sent (one each half second) before the demo disconnects instead.
constexpr int kAbortsBeforeDisconnect = 5;

// The abort of a calibration, and of a validation: the server's answer ends
// either (the library closes the target window and reports the end point,
// and a blocked tr_Calibrate or tr_Validate returns). The watch ends first,
// so that the end point that follows is not taken for a finished point.
// When the step still blocks the run two seconds later (a server that does
// not answer, a library whose abort does not end a validation), the
// disconnect ends every wait of the library.
AbortOnInterrupt AbortOnCtrlC(InterruptWatch& interrupts, PointWatch& watch) {
  return AbortOnInterrupt(interrupts, [&watch, aborts = 0]() mutable {
    watch.Interrupt();
    if (++aborts < kAbortsBeforeDisconnect) {
      tr_AbortCalibration();
    } else if (aborts == kAbortsBeforeDisconnect) {
      std::printf("tiravo-demo: the abort has not ended the step: disconnecting\n");
      std::fflush(stdout);
      tr_Disconnect();
      std::printf("tiravo-demo: disconnected\n");
      std::fflush(stdout);
    }
  });
}

}  // namespace

std::optional<CalibrationResult> RunCalibration(const CalibrationChoice& choice,
                                                const CallCheck& check,
                                                InterruptWatch& interrupts) {
  // The library's set-up (its target look) with the demo's choices.
  CalibrationSetupStruct setup{};
  if (!check("tr_GetCalibrationParameter", tr_GetCalibrationParameter(&setup))) {
    return std::nullopt;
  }
  setup.method = choice.points;
  setup.visualization = choice.show ? 1 : 0;
  setup.speed = 1;  // fast: a point is accepted after half a second of fixation
  setup.autoAccept = 1;
  if (!check("tr_SetupCalibration", tr_SetupCalibration(&setup))) return std::nullopt;
  std::printf("calibrating on %d points, %s; each point is accepted once the eyes rest on it:\n",
              choice.points,
              choice.show ? "targets drawn by the library"
                          : "no targets shown (the simulated person follows the points unseen)");
  std::fflush(stdout);
  PointWatch watch("accepted");
  const PointWatchCallback callback(watch);
  const AbortOnInterrupt abort = AbortOnCtrlC(interrupts, watch);
  // With targets shown this returns once their window has closed; without,
  // once the server has started the calibration.
  const int started = tr_Calibrate();
  if (interrupts.Interrupted()) {
    // Once more from here: an abort sent before the server had started
    // the calibration found nothing to abort.
    tr_AbortCalibration();
    return CalibrationResult{false, true, {}};
  }
  if (started == RC_WRONG_DEVICE) {
    std::printf(
        "calibration skipped: this tracker kind has none (tr_Calibrate gave %d, "
        "RC_WRONG_DEVICE)\n",
        started);
    return CalibrationResult{};
  }
  if (!check("tr_Calibrate", started)) return std::nullopt;
  if (!watch.WaitForEnd(kPerPointLimit * (choice.points + 1))) {
    tr_AbortCalibration();
    check("calibration", RC_RESPONSE_TIMEOUT);
    return std::nullopt;
  }
  if (interrupts.Interrupted()) {
    tr_AbortCalibration();
    return CalibrationResult{false, true, {}};
  }
  std::printf("calibration finished\n");
  return CalibrationResult{true, false, watch.Points()};
}

std::optional<ValidationResult> RunValidation(bool show, const CallCheck& check,
                                              InterruptWatch& interrupts) {
  std::printf("validating: the gaze is measured at each point of the validation grid:\n");
  std::fflush(stdout);
  PointWatch watch("measured");
  {
    const PointWatchCallback callback(watch);
    const AbortOnInterrupt abort = AbortOnCtrlC(interrupts, watch);
    // With targets shown this returns once their window has closed.
    const int started = tr_Validate();
    if (!interrupts.Interrupted()) {
      if (!check("tr_Validate", started)) return std::nullopt;
      if (!watch.WaitForEnd(kPerPointLimit * kLargestValidationGrid)) {
        check("validation", RC_RESPONSE_TIMEOUT);
        return std::nullopt;
      }
    }
    if (interrupts.Interrupted()) {
      tr_AbortCalibration();
      return ValidationResult{true, {}};
    }
  }
  ValidationResult result;
  if (!check("tr_GetAccuracy", tr_GetAccuracy(&result.accuracy, show ? 1 : 0))) {
    return std::nullopt;
  }
  std::printf("accuracy per eye:\n%s", AccuracyReport(result.accuracy).c_str());
  return result;
}

}  // namespace tiravo::demo
