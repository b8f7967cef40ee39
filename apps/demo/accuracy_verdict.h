// The plain verdict on a validation's accuracy, per eye: the distance of the
// measured gaze from the points, in the server's unit (degrees of visual
// angle on the trackers and the simulator).
#pragma once

#include <optional>
#include <string>

#include "TiravoAPI.h"

namespace tiravo::demo {

// Up to this deviation an eye's accuracy is good, up to the next fair,
// beyond it poor.
inline constexpr double kGoodAccuracy = 0.5;
inline constexpr double kFairAccuracy = 1.0;

struct EyeAccuracy {
  double x = 0.0;
  double y = 0.0;
  double combined = 0.0;  // sqrt(x^2 + y^2)
  std::string verdict;    // "good", "fair" or "poor"
};

// An eye's accuracy from its two deviations; nothing when the tracker
// reported none for it (-1.0).
std::optional<EyeAccuracy> AccuracyOf(double deviationX, double deviationY);

// The lines that report a validation: one per eye, then the thresholds.
std::string AccuracyReport(const AccuracyResultStruct& accuracy);

}  // namespace tiravo::demo
