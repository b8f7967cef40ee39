// The steps a target takes from one point to the next: `stepCount` steps of
// equal size (the distance divided by the step count, truncated toward
// zero on each axis), the last one landing exactly on the new point.
#pragma once

#include <vector>

namespace tiravo {

inline constexpr int kTargetStepCount = 15;
inline constexpr int kTargetStepDelayMs = 15;

struct TargetPosition {
  int x = 0;
  int y = 0;
  bool operator==(const TargetPosition&) const = default;
};

// Positions after steps 1 .. stepCount (at least one step).
std::vector<TargetPosition> TargetAnimation(TargetPosition from, TargetPosition to,
                                            int stepCount = kTargetStepCount);

}  // namespace tiravo
