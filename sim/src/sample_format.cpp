#include "sample_format.h"

#include <array>
#include <utility>

#include "wire.h"

namespace tiravo::sim {
namespace {

constexpr std::array<std::pair<SampleField, std::string_view>, 13> kCodes{{
    {SampleField::TU, "%TU"},
    {SampleField::ET, "%ET"},
    {SampleField::SX, "%SX"},
    {SampleField::SY, "%SY"},
    {SampleField::DX, "%DX"},
    {SampleField::DY, "%DY"},
    {SampleField::EX, "%EX"},
    {SampleField::EY, "%EY"},
    {SampleField::EZ, "%EZ"},
    {SampleField::PX, "%PX"},
    {SampleField::PY, "%PY"},
    {SampleField::PD, "%PD"},
    {SampleField::IP, "%IP"},
}};

// A field list is short; more than this is not a field list.
constexpr std::size_t kMaxFields = 64;

std::optional<SampleField> fieldOfCode(std::string_view code) {
  for (const auto& [field, text] : kCodes) {
    if (text == code) return field;
  }
  return std::nullopt;
}

std::string_view codeOfField(SampleField field) {
  for (const auto& [candidate, text] : kCodes) {
    if (candidate == field) return text;
  }
  return "";
}

using EyeValue = double EyeMeasurement::*;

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

void appendPerEye(const FrameMeasurement& frame, EyeValue value, double scale, std::string& out) {
  if (frame.eyeIndicator != 'r') wire::appendNumber(out, frame.left.*value * scale, 2);
  if (frame.eyeIndicator != 'l') wire::appendNumber(out, frame.right.*value * scale, 2);
}

}  // namespace

std::optional<std::vector<SampleField>> parseFieldList(std::string_view text) {
  const auto quoted = wire::quotedFields(text);
  const std::string_view list = quoted.empty() ? text : quoted.front();
  std::vector<SampleField> fields;
  for (const std::string_view code : wire::tokens(list)) {
    const auto field = fieldOfCode(code);
    if (!field || fields.size() == kMaxFields) return std::nullopt;
    fields.push_back(*field);
  }
  if (fields.empty()) return std::nullopt;
  return fields;
}

std::string fieldListText(std::span<const SampleField> fields) {
  std::string text;
  for (const SampleField field : fields) {
    if (!text.empty()) text.push_back(' ');
    text.append(codeOfField(field));
  }
  return text;
}

std::vector<SampleField> deviceFieldList(const DeviceIdentity& device) {
  using F = SampleField;
  if (device.isLyn()) {
    return {F::TU, F::ET, F::SX, F::SY, F::DX, F::DY, F::EX, F::EY, F::EZ, F::PX, F::PY, F::PD};
  }
  if (device.hasPlaneNumber()) return {F::TU, F::ET, F::SX, F::SY, F::DX, F::DY, F::IP};
  return {F::TU, F::ET, F::SX, F::SY, F::DX, F::DY};
}

void appendSampleFields(const FrameMeasurement& frame, std::span<const SampleField> fields,
                        std::string& out) {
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
        if (frame.eyeIndicator == 'b') {
          appendPerEye(frame, eyeValueOf(field), frame.pupilPositionsTimes32 ? 32.0 : 1.0, out);
        }
        break;
      case SampleField::PD:
        wire::appendNumber(out, frame.left.pupilDiameterMm, 2);
        wire::appendNumber(out, frame.right.pupilDiameterMm, 2);
        wire::appendInteger(out, frame.validity);
        break;
      case SampleField::IP:
        wire::appendInteger(out, frame.planeNumber);
        break;
      default:
        appendPerEye(frame, eyeValueOf(field), 1.0, out);
        break;
    }
  }
}

}  // namespace tiravo::sim
