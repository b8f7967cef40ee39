// What the library knows about a recording's tracker, screen, calibration
// and software, for the sidecars: gathered from the library's state when
// the recording starts and again when it ends.
#pragma once

#include <optional>

#include "gaze/session_facts.h"

namespace tiravo {

struct EyeValidationErrors {
  // Degrees of visual angle over the last validation's points; nothing
  // when there is no validation (or no value for this eye).
  std::optional<double> average;
  std::optional<double> maximal;
};

struct RecordingFacts {
  SessionFacts session;
  bool pupilInMillimetres = false;
  // The calibration area in pixels (the gaze's coordinates); 0 unknown.
  int areaWidth = 0;
  int areaHeight = 0;
  // Points of the last calibration; 0 when not calibrated.
  int calibrationPoints = 0;
  EyeValidationErrors left;
  EyeValidationErrors right;
};

// `serialAnswered`: as GatherSessionFacts takes it.
RecordingFacts GatherRecordingFacts(bool serialAnswered);

}  // namespace tiravo
