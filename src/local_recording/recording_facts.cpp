/*
 * Collects the facts the sidecars state from the library's session, display, calibration and
 * validation state. GatherRecordingFacts starts from a record whose defaults mean unknown and
 * fills a field only when its source has a usable value. Validation results are reduced by
 * ErrorsOf, once for each eye.
 */
#include "local_recording/recording_facts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "calibration/calibration_control.h"
#include "calibration/calibration_module.h"
#include "calibration/calibration_setup.h"
#include "calibration/display_information.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"
#include "link/system_info.h"

namespace tiravo {
namespace {

double Distance(double x, double y) { return std::hypot(x, y); }

// Per point the distance of the gaze from the point (the two deviations);
// the average and the largest over the points that have one. Without
// per-point results the average is that of the mean deviations.
EyeValidationErrors ErrorsOf(const std::vector<ValidationPointResult>& results, bool left,
                             double meanX, double meanY) {
  EyeValidationErrors errors;
  double sum = 0.0;
  double largest = 0.0;
  int points = 0;
  for (const ValidationPointResult& result : results) {
    const double x = left ? result.deviationLeftX : result.deviationRightX;
    const double y = left ? result.deviationLeftY : result.deviationRightY;
    // A negative deviation marks a point without a value for this eye; it must not pull the
    // average down.
    if (x < 0.0 || y < 0.0) continue;
    const double distance = Distance(x, y);
    sum += distance;
    largest = std::max(largest, distance);
    ++points;
  }
  // Points with deviations (0.3, 0.4) and (0.6, 0.8) lie 0.5 and 1.0 away, giving an average of
  // 0.75 and a maximum of 1.0.
  if (points > 0) {
    errors.average = sum / points;
    errors.maximal = largest;
  } else if (meanX >= 0.0 && meanY >= 0.0) {
    // The means say nothing about the worst point, so the maximum stays empty here.
    errors.average = Distance(meanX, meanY);
  }
  return errors;
}

}  // namespace

RecordingFacts GatherRecordingFacts(bool serialAnswered) {
  RecordingFacts facts;
  facts.session = GatherSessionFacts(serialAnswered);
  const int kind = facts.session.deviceKind;
  facts.pupilInMillimetres = kind == device_kind::kLyn || kind == device_kind::kLynOem;

  const platform::DisplayRect area = DisplayInformation().Snapshot().calibrationArea;
  if (area.IsUsable()) {
    facts.areaWidth = area.width;
    facts.areaHeight = area.height;
  }
  if (Calibration().IsCalibrated()) facts.calibrationPoints = CalibrationSetup().method();
  // Without a valid validation both eyes keep empty errors, which differ from an error of 0.
  if (Validation().IsValidated()) {
    const AccuracyResultStruct accuracy = AccuracyResult();
    const std::vector<ValidationPointResult> results = ValidationWindow().results();
    facts.left = ErrorsOf(results, true, accuracy.deviationLeftX, accuracy.deviationLeftY);
    facts.right = ErrorsOf(results, false, accuracy.deviationRightX, accuracy.deviationRightY);
  }
  return facts;
}

}  // namespace tiravo
