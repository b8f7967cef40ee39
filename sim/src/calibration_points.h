// Where the calibration points lie on the calibration area ("ET_CSZ") when
// no geometry profile gives them.
#pragma once

#include <optional>
#include <vector>

namespace tiravo::sim {

struct CalibrationPoint {
  int number = 0;  // 1 ..
  int x = 0;       // pixels of the calibration area
  int y = 0;
};

// The point counts a calibration may have.
bool isCalibrationPointCount(int count);

// The default layout of `count` points (0, 1, 2, 5, 9 or 13; nothing for any
// other count) on a width x height area: the centre first, then the corners
// at 10 % and 90 % of each side, the middles of the sides, and for 13 points
// four more at 30 % and 70 %.
std::optional<std::vector<CalibrationPoint>> screenLayout(int count, int width, int height);

}  // namespace tiravo::sim
