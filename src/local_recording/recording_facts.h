// What the library knows about a recording's tracker, screen, calibration
// and software, for the sidecars: gathered from the library's state when
// the recording starts and again when it ends.
#pragma once

#include <optional>
#include <string>

namespace tiravo {

struct EyeValidationErrors {
  // Degrees of visual angle over the last validation's points; nothing
  // when there is no validation (or no value for this eye).
  std::optional<double> average;
  std::optional<double> maximal;
};

struct RecordingFacts {
  std::string deviceName;  // "LYN", "Quova", ...; empty when unknown
  bool pupilInMillimetres = false;
  std::string serialNumber;   // empty when unknown
  std::string serverVersion;  // "2.11.3"
  std::string libraryVersion;
  int sampleRate = 0;
  // The calibration area in pixels (the gaze's coordinates); 0 unknown.
  int areaWidth = 0;
  int areaHeight = 0;
  // tr_SetViewingGeometry's sizes in millimetres; 0 when not set.
  double screenWidthMm = 0.0;
  double screenHeightMm = 0.0;
  double viewingDistanceMm = 0.0;
  // Points of the last calibration; 0 when not calibrated.
  int calibrationPoints = 0;
  EyeValidationErrors left;
  EyeValidationErrors right;
};

RecordingFacts GatherRecordingFacts();

}  // namespace tiravo
