// Where calibration points lie on the screen by default: the layout of the
// 2, 5, 9 and 13 point calibrations on the screen area that "ET_CSZ" announced.
#pragma once

#include <array>
#include <vector>

namespace tiravo::sim {

// A calibration point in screen pixels.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The point counts a calibration can have.
inline constexpr std::array<int, 4> kCalibrationPointCounts = {2, 5, 9, 13};
bool isCalibrationPointCount(int count);

// The default points of a `count` point calibration in order (empty for a
// count that is not one of kCalibrationPointCounts). The points lie on a
// grid 10 %, 50 % and 90 % across and down: 2 points are the top left and
// bottom right, 5 the centre and the four corners, 9 add the middles of the
// four edges, 13 add the four points halfway between the centre and the corners.
std::vector<Point> defaultCalibrationPoints(int count, double screenWidth, double screenHeight);

}  // namespace tiravo::sim
