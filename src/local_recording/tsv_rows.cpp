/*
 * Turns samples, events and remarks into tab-separated lines appended to the caller's string, so
 * that many rows can gather there before a write. The order of the append calls fixes the order of
 * the cells and has to match the column arrays in the header. The helpers choose between a value
 * and kMissing, so no cell is left empty.
 */
#include "local_recording/tsv_rows.h"

#include <charconv>
#include <cmath>

namespace tiravo {
namespace {

constexpr double kNotCarried = -1.0;

// The longest 64-bit value takes 20 characters with its sign, so the buffer suffices. to_chars
// adds no terminator, hence the append up to result.ptr.
void AppendInteger(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += kMissing;
    return;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// The comparison is exact: -1.0 becomes "n/a", while -1.5 is written as a number.
void AppendCarried(std::string& out, double value) {
  if (value == kNotCarried) {
    out += kMissing;
  } else {
    AppendNumber(out, value);
  }
}

// Only an unset value is missing here; a 0 or a -1.0 that is set is written as a number.
template <class T>
void AppendOptional(std::string& out, const std::optional<T>& value) {
  if (!value) {
    out += kMissing;
  } else if constexpr (std::is_same_v<T, double>) {
    AppendNumber(out, *value);
  } else {
    AppendInteger(out, *value);
  }
}

void AppendText(std::string& out, std::string_view text) { out += CellText(text); }

}  // namespace

// Characters are replaced one for one, so "a\r\nb" keeps its length and gets two blanks.
std::string CellText(std::string_view text) {
  if (text.empty()) return std::string(kMissing);
  std::string cell(text);
  for (char& c : cell) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return cell;
}

// With diameter 0 and gazeX 512 the gaze and pupil cells are all "n/a", yet the eye position is
// still written if carried. A NaN diameter also counts as not found, since the comparison is
// false.
void AppendSampleRow(std::string& out, std::int64_t timestamp, const EyeValueStruct& eye) {
  AppendInteger(out, timestamp);
  const bool found = eye.diameter > 0.0;
  for (double value : {eye.gazeX, eye.gazeY, eye.diameter}) {
    out += '\t';
    if (found) {
      AppendCarried(out, value);
    } else {
      out += kMissing;
    }
  }
  for (double value : {eye.eyePositionX, eye.eyePositionY, eye.eyePositionZ}) {
    out += '\t';
    AppendCarried(out, value);
  }
  out += '\n';
}

void AppendPhysioEventRow(std::string& out, const PhysioEventRow& row) {
  AppendOptional(out, row.onset);
  out += '\t';
  AppendOptional(out, row.durationSeconds);
  out += '\t';
  AppendText(out, row.trialType);
  out += '\t';
  AppendText(out, row.message);
  out += '\t';
  AppendOptional(out, row.localTime);
  out += '\t';
  AppendOptional(out, row.fixationX);
  out += '\t';
  AppendOptional(out, row.fixationY);
  out += '\t';
  AppendText(out, row.aoi);
  out += '\n';
}

// An onset of 1.5 with "message" and "start" gives the cells 1.5, 0, message and start.
void AppendTaskEventRow(std::string& out, std::optional<double> onsetSeconds,
                        std::string_view trialType, std::string_view message) {
  AppendOptional(out, onsetSeconds);
  out += "\t0\t";
  AppendText(out, trialType);
  out += '\t';
  AppendText(out, message);
  out += '\n';
}

std::string TaskEventHeader() {
  std::string header;
  for (std::string_view column : kTaskEventColumns) {
    if (!header.empty()) header += '\t';
    header += column;
  }
  return header + '\n';
}

}  // namespace tiravo
