// The geometry profiles of one operation mode: named stand-alone profiles
// with six values, or numbered monitor-integrated geometries with five
// values, each with the calibration points a client changed. One profile of
// each mode is selected; the mode's fixed profile ("LYNSTANDALONE",
// "LYNOEM") always exists. No wire format here: names are plain text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration_layout.h"
#include "tiravo/sim/types.h"

namespace tiravo::sim {

// Bounds on what a client can grow.
inline constexpr std::size_t kMaxProfilesPerMode = 32;  // the fixed one included
inline constexpr std::size_t kMaxProfileNameBytes = 255;
inline constexpr int kMaxPointCoordinate = 100'000;

// A name a profile can have: 1 to kMaxProfileNameBytes bytes, no control
// characters and no double quote (the command language has no escape).
bool isProfileName(std::string_view name);

// A profile value or coordinate as a client writes it: a whole number that
// fits 32 bits.
std::optional<std::int32_t> parseInt32(std::string_view token);

// Names travel with every blank written as "%20".
std::string encodeProfileName(std::string_view name);
std::string decodeProfileName(std::string_view encoded);

struct GeometryProfile {
  std::string name;
  int number = 0;  // monitor-integrated geometries: 1 for the fixed one, then from 2
  std::vector<std::int32_t> values;
  std::map<int, std::vector<Point>> changedPoints;  // by point count

  // The `count` calibration points: the changed ones, else the default
  // layout on the given screen area.
  std::vector<Point> calibrationPoints(int count, double screenWidth, double screenHeight) const;
};

class ProfileTable {
 public:
  // Holds the mode's fixed profile with its default values, selected.
  explicit ProfileTable(OperationMode mode);

  OperationMode mode() const { return mode_; }
  // Six values for stand-alone profiles, five for monitor-integrated geometries.
  std::size_t valueCount() const;
  const std::vector<GeometryProfile>& profiles() const { return profiles_; }
  const GeometryProfile& selected() const { return profiles_[selected_]; }

  // The profile a request names; a monitor-integrated geometry also by its
  // number (a number that exists wins over a name). An empty reference
  // names the selected profile.
  const GeometryProfile* find(std::string_view reference) const;

  // Creates the profile or replaces its values (its points stay). `number`
  // asks for that number of a new monitor-integrated geometry (0: the lowest
  // free one). Nothing when the name, the value count or the number does not
  // fit, or the table is full.
  const GeometryProfile* set(std::string_view name, std::vector<std::int32_t> values,
                             int number = 0);
  bool select(std::string_view reference);
  // Removes a profile; the fixed one stays. A removed selected profile
  // leaves the fixed one selected. False when there is no such profile.
  bool remove(std::string_view reference);
  // Changes or restores the points of one count; false for a point list
  // that does not fit (count, coordinates 0..kMaxPointCoordinate).
  bool setPoints(std::string_view reference, int count, std::vector<Point> points);
  bool resetPoints(std::string_view reference, int count);

 private:
  std::optional<std::size_t> indexOf(std::string_view reference) const;
  int lowestFreeNumber() const;

  OperationMode mode_;
  std::vector<GeometryProfile> profiles_;  // the fixed one first
  std::size_t selected_ = 0;
};

// Both modes' tables, as the store keeps and saves them.
struct GeometryProfiles {
  ProfileTable standAlone{OperationMode::StandAlone};
  ProfileTable monitorIntegrated{OperationMode::MonitorIntegrated};

  ProfileTable& of(OperationMode mode) {
    return mode == OperationMode::StandAlone ? standAlone : monitorIntegrated;
  }
  const ProfileTable& of(OperationMode mode) const {
    return mode == OperationMode::StandAlone ? standAlone : monitorIntegrated;
  }
};

}  // namespace tiravo::sim
