#include "calibration_layout.h"

#include <algorithm>
#include <cmath>

namespace tiravo::sim {
namespace {

// A point as fractions of the screen's width and height.
struct Place {
  double across;
  double down;
};

// The 13 point layout; each smaller layout is the start of it, except for
// 2 points, which take the two opposite corners.
constexpr std::array<Place, 13> kPlaces = {{
    {0.5, 0.5},  // centre
    {0.1, 0.1},  // corners
    {0.9, 0.1},
    {0.1, 0.9},
    {0.9, 0.9},
    {0.5, 0.1},  // edge middles
    {0.1, 0.5},
    {0.9, 0.5},
    {0.5, 0.9},
    {0.3, 0.3},  // halfway to the corners
    {0.7, 0.3},
    {0.3, 0.7},
    {0.7, 0.7},
}};

Point pointAt(Place place, double screenWidth, double screenHeight) {
  return {static_cast<int>(std::lround(place.across * screenWidth)),
          static_cast<int>(std::lround(place.down * screenHeight))};
}

}  // namespace

bool isCalibrationPointCount(int count) {
  return std::find(kCalibrationPointCounts.begin(), kCalibrationPointCounts.end(), count) !=
         kCalibrationPointCounts.end();
}

std::vector<Point> defaultCalibrationPoints(int count, double screenWidth, double screenHeight) {
  std::vector<Point> points;
  if (!isCalibrationPointCount(count)) return points;
  if (count == 2) {
    points.push_back(pointAt(kPlaces[1], screenWidth, screenHeight));
    points.push_back(pointAt(kPlaces[4], screenWidth, screenHeight));
    return points;
  }
  for (int i = 0; i < count; ++i) {
    points.push_back(pointAt(kPlaces[static_cast<std::size_t>(i)], screenWidth, screenHeight));
  }
  return points;
}

}  // namespace tiravo::sim
