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

}  // namespace

std::optional<CalibrationResult> RunCalibration(const CalibrationChoice& choice,
                                                const CallCheck& check) {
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
  // With targets shown this returns once their window has closed; without,
  // once the server has started the calibration.
  const int started = tr_Calibrate();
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
  std::printf("calibration finished\n");
  return CalibrationResult{true, watch.Points()};
}

std::optional<AccuracyResultStruct> RunValidation(bool show, const CallCheck& check) {
  std::printf("validating: the gaze is measured at each point of the validation grid:\n");
  std::fflush(stdout);
  PointWatch watch("measured");
  {
    const PointWatchCallback callback(watch);
    if (!check("tr_Validate", tr_Validate())) return std::nullopt;
    if (!watch.WaitForEnd(kPerPointLimit * kLargestValidationGrid)) {
      check("validation", RC_RESPONSE_TIMEOUT);
      return std::nullopt;
    }
  }
  AccuracyResultStruct accuracy{};
  if (!check("tr_GetAccuracy", tr_GetAccuracy(&accuracy, show ? 1 : 0))) return std::nullopt;
  std::printf("accuracy per eye:\n%s", AccuracyReport(accuracy).c_str());
  return accuracy;
}

}  // namespace tiravo::demo
