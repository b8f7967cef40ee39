/*
 * Computes the whole path of a moving target in advance, as a list of positions for the caller to
 * step through.
 */
#include "drawing/target_animation.h"

#include <cmath>
#include <cstdint>

namespace tiravo {

std::vector<TargetPosition> TargetAnimation(TargetPosition from, TargetPosition to, int stepCount) {
  if (stepCount < 1) stepCount = 1;
  const auto step = [stepCount](int start, int end) {
    // Subtracting as doubles avoids int overflow. Going from 0 to 100 in 15 steps gives 6 per
    // step, so the path runs 6, 12 .. 84 and then jumps to 100.
    return static_cast<int64_t>(
        std::trunc((static_cast<double>(end) - static_cast<double>(start)) / stepCount));
  };
  const int64_t stepX = step(from.x, to.x);
  const int64_t stepY = step(from.y, to.y);
  std::vector<TargetPosition> steps;
  steps.reserve(static_cast<size_t>(stepCount));
  for (int64_t k = 1; k < stepCount; ++k) {
    // Each step lies between the two points, so it fits an int.
    steps.push_back({static_cast<int>(from.x + k * stepX), static_cast<int>(from.y + k * stepY)});
  }
  steps.push_back(to);
  return steps;
}

}  // namespace tiravo
