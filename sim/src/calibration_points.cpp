#include "calibration_points.h"

#include <array>
#include <cmath>

namespace tiravo::sim {
namespace {

struct Fraction {
  double x;
  double y;
};

// In the order the points are numbered; a layout of n points is the first n
// of the 9- or 13-point layout, except the 2-point one, which takes two
// opposite corners so that both axes spread.
constexpr std::array<Fraction, 13> kLayout = {{
    {0.5, 0.5},
    {0.1, 0.1},
    {0.9, 0.1},
    {0.1, 0.9},
    {0.9, 0.9},
    {0.1, 0.5},
    {0.5, 0.1},
    {0.9, 0.5},
    {0.5, 0.9},
    {0.3, 0.3},
    {0.7, 0.3},
    {0.3, 0.7},
    {0.7, 0.7},
}};
constexpr std::array<Fraction, 2> kTwoPoints = {{{0.1, 0.1}, {0.9, 0.9}}};

}  // namespace

bool isCalibrationPointCount(int count) {
  return count == 0 || count == 1 || count == 2 || count == 5 || count == 9 || count == 13;
}

std::optional<std::vector<CalibrationPoint>> screenLayout(int count, int width, int height) {
  if (!isCalibrationPointCount(count)) return std::nullopt;
  std::vector<CalibrationPoint> points;
  for (int i = 0; i < count; ++i) {
    const Fraction f =
        count == 2 ? kTwoPoints[static_cast<std::size_t>(i)] : kLayout[static_cast<std::size_t>(i)];
    points.push_back({i + 1, static_cast<int>(std::lround(f.x * width)),
                      static_cast<int>(std::lround(f.y * height))});
  }
  return points;
}

}  // namespace tiravo::sim
