/*
 * Translates between field codes, sample values and data file columns. parseFieldList or
 * deviceFieldList yields the ordered field list; the append functions write a frame's values in
 * that order, and recordColumnNames gives the matching headings. Stream and file output share
 * appendFields and differ only in the eye layout. A file's field list must therefore be the same
 * for its names and its lines, or headings and values drift apart.
 */
#include "sample_format.h"

#include <array>
#include <utility>

#include "wire.h"

namespace tiravo::sim {
namespace {

struct FieldNames {
  SampleField field;
  std::string_view code;
  // The data file's column names: per-eye fields are one column per eye,
  // named with "left_" and "right_" in front.
  std::string_view column;
};

// Serves lookups both by code and by field. The size is fixed at 13: a new row needs a larger
// number, and a number larger than the rows would leave blank entries that count as TU.
constexpr std::array<FieldNames, 13> kCodes{{
    {SampleField::TU, "%TU", "time_us"},
    {SampleField::ET, "%ET", "eye"},
    {SampleField::SX, "%SX", "gaze_x"},
    {SampleField::SY, "%SY", "gaze_y"},
    {SampleField::DX, "%DX", "pupil_size_x"},
    {SampleField::DY, "%DY", "pupil_size_y"},
    {SampleField::EX, "%EX", "eye_x"},
    {SampleField::EY, "%EY", "eye_y"},
    {SampleField::EZ, "%EZ", "eye_z"},
    {SampleField::PX, "%PX", "pupil_x"},
    {SampleField::PY, "%PY", "pupil_y"},
    {SampleField::PD, "%PD", "pupil_mm"},
    {SampleField::IP, "%IP", "plane"},
}};

// A field list is short; more than this is not a field list.
constexpr std::size_t kMaxFields = 64;

std::optional<SampleField> fieldOfCode(std::string_view code) {
  for (const FieldNames& names : kCodes) {
    if (names.code == code) return names.field;
  }
  return std::nullopt;
}

const FieldNames& namesOf(SampleField field) {
  for (const FieldNames& names : kCodes) {
    if (names.field == field) return names;
  }
  return kCodes.front();  // every field is in the table
}

using EyeValue = double EyeMeasurement::*;

// A null result marks a field that is not a plain left and right pair: TU, ET, PD and IP.
// recordColumnNames relies on this to choose between one column and two.
EyeValue eyeValueOf(SampleField field) {
  switch (field) {
    case SampleField::SX:
      return &EyeMeasurement::gazeX;
    case SampleField::SY:
      return &EyeMeasurement::gazeY;
    case SampleField::DX:
      return &EyeMeasurement::diameterX;
    case SampleField::DY:
      return &EyeMeasurement::diameterY;
    case SampleField::EX:
      return &EyeMeasurement::positionX;
    case SampleField::EY:
      return &EyeMeasurement::positionY;
    case SampleField::EZ:
      return &EyeMeasurement::positionZ;
    case SampleField::PX:
      return &EyeMeasurement::pupilX;
    case SampleField::PY:
      return &EyeMeasurement::pupilY;
    default:
      return nullptr;
  }
}

// The stream carries the eyes of the frame's indicator; a data file has a
// column for each eye whatever the frame carried, so every line of it has
// the same columns.
enum class EyeLayout { Indicated, Both };

// An indicator of 'l' passes only the first test and 'r' only the second, while 'b' passes both,
// so left comes before right. With layout Both the indicator is ignored and an eye that the frame
// does not carry is still written, from whatever its measurement holds.
void appendPerEye(const FrameMeasurement& frame, EyeValue value, double scale, EyeLayout layout,
                  std::string& out) {
  const bool both = layout == EyeLayout::Both;
  if (both || frame.eyeIndicator != 'r') wire::appendNumber(out, frame.left.*value * scale, 2);
  if (both || frame.eyeIndicator != 'l') wire::appendNumber(out, frame.right.*value * scale, 2);
}

void appendFields(const FrameMeasurement& frame, std::span<const SampleField> fields,
                  EyeLayout layout, std::string& out) {
  for (const SampleField field : fields) {
    switch (field) {
      case SampleField::TU:
        wire::appendInteger(out, frame.timestampUs);
        break;
      case SampleField::ET:
        out.push_back(' ');
        out.push_back(frame.eyeIndicator);
        break;
      case SampleField::PX:
      case SampleField::PY:
        // A client reads the pupil positions of binocular frames only.
        if (layout == EyeLayout::Both || frame.eyeIndicator == 'b') {
          // The factor of 32 applies to the file columns as well as the stream: a pupil position
          // of 100.5 is written from 3216.
          appendPerEye(frame, eyeValueOf(field), frame.pupilPositionsTimes32 ? 32.0 : 1.0, layout,
                       out);
        }
        break;
      case SampleField::PD:
        // Both diameters are written whatever the indicator, so this field gives three values in
        // either layout, matching the three names in recordColumnNames.
        wire::appendNumber(out, frame.left.pupilDiameterMm, 2);
        wire::appendNumber(out, frame.right.pupilDiameterMm, 2);
        wire::appendInteger(out, frame.validity);
        break;
      case SampleField::IP:
        wire::appendInteger(out, frame.planeNumber);
        break;
      default:
        // Dereferences the pointer from eyeValueOf, so every field for which that is null needs
        // its own case above. A new field without one would end up here with a null member
        // pointer.
        appendPerEye(frame, eyeValueOf(field), 1.0, layout, out);
        break;
    }
  }
}

}  // namespace

// If the text has quoted parts, only the first is read and the rest is ignored. Repeated codes are
// kept, and each one is written again in every sample.
std::optional<std::vector<SampleField>> parseFieldList(std::string_view text) {
  const auto quoted = wire::quotedFields(text);
  const std::string_view list = quoted.empty() ? text : quoted.front();
  std::vector<SampleField> fields;
  for (const std::string_view code : wire::tokens(list)) {
    const auto field = fieldOfCode(code);
    // The size is tested before adding, so 64 codes are accepted and a 65th refuses the whole list
    // instead of being cut off.
    if (!field || fields.size() == kMaxFields) return std::nullopt;
    fields.push_back(*field);
  }
  if (fields.empty()) return std::nullopt;
  return fields;
}

std::vector<SampleField> deviceFieldList(const DeviceIdentity& device) {
  using F = SampleField;
  // Tested before the plane number, so a LYN device gets this list without IP even if it also
  // reports a plane number.
  if (device.isLyn()) {
    return {F::TU, F::ET, F::SX, F::SY, F::DX, F::DY, F::EX, F::EY, F::EZ, F::PX, F::PY, F::PD};
  }
  if (device.hasPlaneNumber()) return {F::TU, F::ET, F::SX, F::SY, F::DX, F::DY, F::IP};
  return {F::TU, F::ET, F::SX, F::SY, F::DX, F::DY};
}

void appendSampleFields(const FrameMeasurement& frame, std::span<const SampleField> fields,
                        std::string& out) {
  appendFields(frame, fields, EyeLayout::Indicated, out);
}

void appendRecordColumns(const FrameMeasurement& frame, std::span<const SampleField> fields,
                         std::string& out) {
  appendFields(frame, fields, EyeLayout::Both, out);
}

// Must yield as many names per field as appendFields writes values in layout Both. TU, ET and SX
// give time_us, eye, left_gaze_x and right_gaze_x, for four values on each line.
std::vector<std::string> recordColumnNames(std::span<const SampleField> fields) {
  std::vector<std::string> names;
  for (const SampleField field : fields) {
    const std::string_view column = namesOf(field).column;
    // PD has to be caught before the pair test: eyeValueOf is null for it, so it would otherwise
    // get a single name for its three values.
    if (field == SampleField::PD) {
      names.insert(names.end(),
                   {"left_" + std::string(column), "right_" + std::string(column), "validity"});
    } else if (eyeValueOf(field) != nullptr) {
      names.insert(names.end(), {"left_" + std::string(column), "right_" + std::string(column)});
    } else {
      names.emplace_back(column);
    }
  }
  return names;
}

}  // namespace tiravo::sim
