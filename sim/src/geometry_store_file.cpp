/*
 * Turns both modes' profile tables into lines of text and back. Each mode's profiles are written
 * with their changed points directly after them and the selection last. Reading replays the lines
 * through set, setPoints and select on fresh default tables, so a file is held to the same limits
 * as a client's request. The order matters, because points and selections can only refer to
 * profiles already read. The first line that does not fit rejects the whole text.
 */
#include "geometry_store_file.h"

#include <cstdint>
#include <vector>

#include "wire.h"

namespace tiravo::sim {
namespace {

constexpr std::string_view kHeader = "TIRAVO-SIM GEOMETRY 1";
constexpr OperationMode kModes[] = {OperationMode::StandAlone, OperationMode::MonitorIntegrated};

// Geometries go by number because a lookup tries numbers first: one named "3" would otherwise be
// read back as geometry number 3, if there is one.
std::string reference(const ProfileTable& table, const GeometryProfile& profile) {
  if (table.mode() == OperationMode::MonitorIntegrated) return std::to_string(profile.number);
  return encodeProfileName(profile.name);
}

std::optional<OperationMode> modeOf(std::string_view word) {
  for (const OperationMode mode : kModes) {
    // Compares with the words that rendering writes, so both directions agree on them.
    if (operationModeWord(mode) == word) return mode;
  }
  return std::nullopt;
}

// Reads one line into `profiles`; the problem when it does not fit.
std::optional<std::string> readLine(const std::vector<std::string_view>& fields,
                                    GeometryProfiles& profiles) {
  if (fields.size() < 3) return "too few fields";
  const auto mode = modeOf(fields[1]);
  if (!mode) return "unknown operation mode";
  ProfileTable& table = profiles.of(*mode);
  if (fields[0] == "PROFILE") {
    // Four fields come before the values (line word, mode, number, name), so a stand-alone line
    // has 10 fields and a monitor-integrated one 9.
    if (fields.size() != 4 + table.valueCount()) return "wrong number of values";
    const auto number = parseInt32(fields[2]);
    std::vector<std::int32_t> values;
    for (std::size_t i = 4; i < fields.size(); ++i) {
      const auto value = parseInt32(fields[i]);
      if (!value) return "a value is not a whole number";
      values.push_back(*value);
    }
    // The fixed profile's own line finds the entry the new table already holds and replaces its
    // values; other names add a profile.
    if (!number || !table.set(decodeProfileName(fields[3]), std::move(values), *number)) {
      return "a profile that does not fit";
    }
    return std::nullopt;
  }
  if (fields[0] == "POINTS") {
    const auto count = fields.size() >= 4 ? parseInt32(fields[3]) : std::nullopt;
    // A negative count must be refused before the cast makes it a huge unsigned number. Five
    // points need 4 + 2 * 5 = 14 fields. Which counts and coordinates are allowed is left to
    // setPoints.
    if (!count || *count < 0 || fields.size() != 4 + 2 * static_cast<std::size_t>(*count)) {
      return "wrong number of points";
    }
    std::vector<Point> points;
    for (std::size_t i = 4; i + 1 < fields.size(); i += 2) {
      const auto x = parseInt32(fields[i]);
      const auto y = parseInt32(fields[i + 1]);
      if (!x || !y) return "a coordinate is not a whole number";
      points.push_back({*x, *y});
    }
    if (!table.setPoints(decodeProfileName(fields[2]), *count, std::move(points))) {
      return "points that do not fit";
    }
    return std::nullopt;
  }
  if (fields[0] == "SELECTED") {
    if (fields.size() != 3 || !table.select(decodeProfileName(fields[2]))) {
      return "no such profile to select";
    }
    return std::nullopt;
  }
  return "unknown line";
}

}  // namespace

std::string renderGeometryStore(const GeometryProfiles& profiles) {
  std::string text(kHeader);
  text += '\n';
  for (const OperationMode mode : kModes) {
    const ProfileTable& table = profiles.of(mode);
    const std::string modeWord(operationModeWord(mode));
    for (const GeometryProfile& profile : table.profiles()) {
      text += "PROFILE " + modeWord;
      wire::appendInteger(text, profile.number);
      text += ' ' + encodeProfileName(profile.name);
      for (const std::int32_t value : profile.values) wire::appendInteger(text, value);
      text += '\n';
      // Only changed counts get a line; the others keep following the default layout after a
      // reload.
      for (const auto& [count, points] : profile.changedPoints) {
        text += "POINTS " + modeWord + ' ' + reference(table, profile);
        wire::appendInteger(text, count);
        for (const Point& point : points) {
          wire::appendInteger(text, point.x);
          wire::appendInteger(text, point.y);
        }
        text += '\n';
      }
    }
    text += "SELECTED " + modeWord + ' ' + reference(table, table.selected()) + '\n';
  }
  return text;
}

ParsedGeometryStore parseGeometryStore(std::string_view text) {
  GeometryProfiles profiles;
  std::size_t lineNumber = 0;
  for (const std::string_view line : wire::lines(text)) {
    ++lineNumber;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (lineNumber == 1) {
      // The header must be the very first line; a blank line before it is refused too.
      if (wire::trimBlanks(line) != kHeader) return {std::nullopt, where + "not a geometry store"};
      continue;
    }
    const auto fields = wire::tokens(line);
    // Blank lines are skipped but still counted, so the reported number matches the line in the
    // file.
    if (fields.empty()) continue;
    if (const auto problem = readLine(fields, profiles)) return {std::nullopt, where + *problem};
  }
  if (lineNumber == 0) return {std::nullopt, "the file is empty"};
  return {std::move(profiles), {}};
}

}  // namespace tiravo::sim
