// The text of the geometry store file: one profile, point list or
// selection a line, names "%20"-encoded so that every field is one token.
//
//   TIRAVO-SIM GEOMETRY 1
//   PROFILE STANDALONE 0 Lab%20Desk 530 300 30 600 25 0
//   PROFILE MONITOR_INTEGRATED 2 Wide%20Screen 600 340 20 0 25
//   POINTS STANDALONE Lab%20Desk 5 960 540 192 108 1728 108 192 972 1728 972
//   SELECTED MONITOR_INTEGRATED 2
//
// POINTS and SELECTED name a stand-alone profile by its encoded name and a
// monitor-integrated geometry by its number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "geometry_profiles.h"

namespace tiravo::sim {

std::string renderGeometryStore(const GeometryProfiles& profiles);

struct ParsedGeometryStore {
  std::optional<GeometryProfiles> profiles;
  std::string problem;  // why there are none: "line 3: ..."
};

// Reads the text as renderGeometryStore writes it. Every line is checked
// with the same bounds as a client's requests; one bad line refuses the whole text.
ParsedGeometryStore parseGeometryStore(std::string_view text);

}  // namespace tiravo::sim
