// The rows of the local recording's tables, as tab-separated text without
// a header line (the sidecars name the columns), "n/a" for a missing value.
// Numbers are written exactly: integers as they are, other values in the
// shortest form that reads back to the same double.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TiravoAPI.h"

namespace tiravo {

// The columns of an eye's physio file, in order.
inline constexpr std::array<std::string_view, 7> kPhysioColumns = {
    "timestamp",      "x_coordinate",   "y_coordinate",  "pupil_size",
    "eye_position_x", "eye_position_y", "eye_position_z"};
// The columns of an eye's physioevents file, in order.
inline constexpr std::array<std::string_view, 8> kPhysioEventColumns = {
    "onset", "duration", "trial_type", "message", "local_time", "fixation_x", "fixation_y", "aoi"};
// The columns of the task's events file (which has a header line).
inline constexpr std::array<std::string_view, 4> kTaskEventColumns = {"onset", "duration",
                                                                      "trial_type", "message"};

inline constexpr std::string_view kMissing = "n/a";

// One sample's row for one eye: a value of -1.0 is one the sample does not
// carry, and an eye not found (diameter not above 0) has no gaze or pupil.
void AppendSampleRow(std::string& out, std::int64_t timestamp, const EyeValueStruct& eye);

// One row of an eye's physioevents file; what is unset is "n/a".
struct PhysioEventRow {
  std::optional<std::int64_t> onset;  // server microseconds
  std::optional<double> durationSeconds;
  std::string_view trialType;
  std::string_view message;
  std::optional<std::int64_t> localTime;  // steady-clock microseconds
  std::optional<double> fixationX;
  std::optional<double> fixationY;
  std::string_view aoi;
};
void AppendPhysioEventRow(std::string& out, const PhysioEventRow& row);

// One row of the task's events file: a remark at `onsetSeconds`.
void AppendTaskEventRow(std::string& out, std::optional<double> onsetSeconds,
                        std::string_view trialType, std::string_view message);
// The header line of the task's events file.
std::string TaskEventHeader();

// A text as one cell: tabs and line ends become blanks, and an empty text
// is "n/a".
std::string CellText(std::string_view text);

}  // namespace tiravo
