/*
 * Keeps one mode's profiles in a vector whose index 0 is the fixed profile, with the selection
 * held as an index into it. Text references are resolved by indexOf, while set matches by name
 * alone because it may have to create the profile. Changes are checked in full before the table is
 * touched, so a refused call leaves it as it was. Pointers from find and set lead into the vector,
 * so adding or removing a profile can invalidate them.
 */
#include "geometry_profiles.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "wire.h"

namespace tiravo::sim {
namespace {

constexpr std::string_view kBlankCode = "%20";
constexpr int kMaxGeometryNumber = 999'999;

// The fixed profiles as a tracker leaves the factory. The values are passed
// on as they are; what they measure is the tracker's business.
GeometryProfile fixedProfile(OperationMode mode) {
  // The value lists must stay as long as valueCount says for the mode: six here, five below.
  if (mode == OperationMode::StandAlone)
    return {"LYNSTANDALONE", 0, {530, 300, 30, 600, 25, 0}, {}};
  return {"LYNOEM", 1, {520, 300, 20, 0, 25}, {}};
}

bool fitsScreen(const Point& point) {
  return point.x >= 0 && point.y >= 0 && point.x <= kMaxPointCoordinate &&
         point.y <= kMaxPointCoordinate;
}

}  // namespace

bool isProfileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxProfileNameBytes) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast lets names with UTF-8 letters pass.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '"';
  });
}

std::optional<std::int32_t> parseInt32(std::string_view token) {
  const auto value = wire::parseInteger(token);
  // The range is checked before the cast, so 2147483648 gives nothing instead of a wrapped
  // negative value.
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

std::string encodeProfileName(std::string_view name) {
  std::string encoded;
  for (const char c : name) {
    if (c == ' ') {
      encoded += kBlankCode;
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::string decodeProfileName(std::string_view encoded) {
  std::string name;
  for (std::size_t i = 0; i < encoded.size();) {
    // Near the end substr returns fewer than three characters, which cannot match, so a trailing
    // "%2" is copied as it is.
    if (encoded.substr(i, kBlankCode.size()) == kBlankCode) {
      name += ' ';
      i += kBlankCode.size();
    } else {
      name += encoded[i++];
    }
  }
  return name;
}

std::vector<Point> GeometryProfile::calibrationPoints(int count, double screenWidth,
                                                      double screenHeight) const {
  // Changed points are returned as stored and do not follow the screen size; only the default
  // layout does.
  const auto changed = changedPoints.find(count);
  if (changed != changedPoints.end()) return changed->second;
  return defaultCalibrationPoints(count, screenWidth, screenHeight);
}

ProfileTable::ProfileTable(OperationMode mode) : mode_(mode) {
  profiles_.push_back(fixedProfile(mode));
}

std::size_t ProfileTable::valueCount() const { return mode_ == OperationMode::StandAlone ? 6 : 5; }

std::optional<std::size_t> ProfileTable::indexOf(std::string_view reference) const {
  const auto at = [&](auto matches) -> std::optional<std::size_t> {
    const auto found = std::find_if(profiles_.begin(), profiles_.end(), matches);
    if (found == profiles_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - profiles_.begin());
  };
  if (reference.empty()) return selected_;
  if (mode_ == OperationMode::MonitorIntegrated) {
    if (const auto number = wire::parseInteger(reference)) {
      const auto byNumber =
          at([&](const GeometryProfile& profile) { return profile.number == *number; });
      // A number that no geometry has falls through to the name search, so a geometry named "42"
      // can still be found by "42".
      if (byNumber) return byNumber;
    }
  }
  return at([&](const GeometryProfile& profile) { return profile.name == reference; });
}

const GeometryProfile* ProfileTable::find(std::string_view reference) const {
  const auto index = indexOf(reference);
  return index ? &profiles_[*index] : nullptr;
}

// With 1, 2 and 4 taken the result is 3. The fixed geometry holds 1, so a new one gets 2 at the
// least.
int ProfileTable::lowestFreeNumber() const {
  int number = 1;
  while (std::any_of(profiles_.begin(), profiles_.end(),
                     [&](const GeometryProfile& profile) { return profile.number == number; })) {
    ++number;
  }
  return number;
}

const GeometryProfile* ProfileTable::set(std::string_view name, std::vector<std::int32_t> values,
                                         int number) {
  if (!isProfileName(name) || values.size() != valueCount()) return nullptr;
  const bool numbered = mode_ == OperationMode::MonitorIntegrated;
  // Zero means that no number was asked for, and it is the one number a stand-alone table accepts.
  if (number != 0 && (!numbered || number < 1 || number > kMaxGeometryNumber)) return nullptr;
  const auto existing =
      std::find_if(profiles_.begin(), profiles_.end(),
                   [&](const GeometryProfile& profile) { return profile.name == name; });
  if (existing != profiles_.end()) {
    // An existing profile is never renumbered: a request for a different number is refused, and
    // its values stay.
    if (number != 0 && existing->number != number) return nullptr;
    existing->values = std::move(values);
    return &*existing;
  }
  // Tested after the replacement above, so a full table still takes new values for a profile it
  // holds.
  if (profiles_.size() >= kMaxProfilesPerMode) return nullptr;
  if (number != 0 && std::any_of(profiles_.begin(), profiles_.end(),
                                 [&](const GeometryProfile& p) { return p.number == number; })) {
    return nullptr;
  }
  if (numbered && number == 0) number = lowestFreeNumber();
  profiles_.push_back({std::string(name), number, std::move(values), {}});
  return &profiles_.back();
}

bool ProfileTable::select(std::string_view reference) {
  const auto index = indexOf(reference);
  if (index) selected_ = *index;
  return index.has_value();
}

bool ProfileTable::remove(std::string_view reference) {
  const auto index = indexOf(reference);
  if (!index) return false;
  // Reports success but erases nothing, which keeps index 0 valid as the selection to fall back
  // on.
  if (*index == 0) return true;  // the fixed profile
  profiles_.erase(profiles_.begin() + static_cast<std::ptrdiff_t>(*index));
  if (selected_ == *index) {
    selected_ = 0;
  } else if (selected_ > *index) {
    // Erasing moves the later profiles down one place: with index 5 selected, removing index 2
    // makes the same profile index 4.
    --selected_;
  }
  return true;
}

bool ProfileTable::setPoints(std::string_view reference, int count, std::vector<Point> points) {
  const auto index = indexOf(reference);
  if (!index || !isCalibrationPointCount(count) ||
      points.size() != static_cast<std::size_t>(count) ||
      !std::all_of(points.begin(), points.end(), fitsScreen)) {
    return false;
  }
  profiles_[*index].changedPoints[count] = std::move(points);
  return true;
}

bool ProfileTable::resetPoints(std::string_view reference, int count) {
  const auto index = indexOf(reference);
  if (!index || !isCalibrationPointCount(count)) return false;
  // Erasing a count that was never changed does nothing and still succeeds; calibrationPoints then
  // uses the default layout.
  profiles_[*index].changedPoints.erase(count);
  return true;
}

}  // namespace tiravo::sim
