// The fields of a gaze sample and how each is written, in the order a client
// asked for with "ET_FRM".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device.h"

namespace tiravo::sim {

enum class SampleField { TU, ET, SX, SY, DX, DY, EX, EY, EZ, PX, PY, PD, IP };

// Everything one camera frame measured about one eye.
struct EyeMeasurement {
  bool valid = false;
  double gazeX = 0.0;  // screen pixels
  double gazeY = 0.0;
  double diameterX = 0.0;  // pupil size in camera pixels
  double diameterY = 0.0;
  double pupilDiameterMm = 0.0;
  double positionX = 0.0;  // eye position relative to the camera axis, millimetres
  double positionY = 0.0;
  double positionZ = 0.0;  // distance from the camera, millimetres
  double pupilX = 0.0;     // pupil centre in the camera image, pixels
  double pupilY = 0.0;
};

struct FrameMeasurement {
  std::int64_t timestampUs = 0;
  char eyeIndicator = 'b';  // 'l', 'r' or 'b': the eyes the sample carries
  EyeMeasurement left;
  EyeMeasurement right;
  int validity = 3;  // "%PD" validity code for the server version
  int planeNumber = 1;
  bool pupilPositionsTimes32 = false;  // servers before 2.10.0 send them scaled
};

// Parses a field list such as "%TU %ET %SX" (quoted or not). Unknown codes
// make the list invalid; an empty list is invalid.
std::optional<std::vector<SampleField>> parseFieldList(std::string_view text);

// The list a client requests for this device, which the recorder also uses.
std::vector<SampleField> deviceFieldList(const DeviceIdentity& device);

// Appends the fields, each preceded by a blank. Per-eye fields carry one
// value for 'l' and 'r' frames and left then right for 'b'; the pupil
// positions only appear in 'b' frames; "%PD" is always left, right, validity.
void appendSampleFields(const FrameMeasurement& frame, std::span<const SampleField> fields,
                        std::string& out);

// The same fields as data file columns, each preceded by a blank: per-eye
// fields (the pupil positions too) always have a left and a right column,
// so that every sample line of a file has the same columns.
void appendRecordColumns(const FrameMeasurement& frame, std::span<const SampleField> fields,
                         std::string& out);
// The names of those columns, one per column ("time_us", "left_gaze_x", ...).
std::vector<std::string> recordColumnNames(std::span<const SampleField> fields);

}  // namespace tiravo::sim
