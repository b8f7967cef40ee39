/*
 * Reduces each eye's horizontal and vertical deviation to one distance, grades it, and prints both
 * eyes through the same line format, followed by the limits the grades came from.
 */
#include "accuracy_verdict.h"

#include <cmath>
#include <cstdio>

namespace tiravo::demo {

std::optional<EyeAccuracy> AccuracyOf(double deviationX, double deviationY) {
  // One negative axis is enough to drop the eye; 0.0 counts as a real measurement.
  if (deviationX < 0.0 || deviationY < 0.0) return std::nullopt;
  EyeAccuracy eye{deviationX, deviationY, std::hypot(deviationX, deviationY), {}};
  // Both limits are inclusive, and the distance is graded, not the axes: 0.4 and 0.4 give about
  // 0.57, so fair, though each alone would be good.
  eye.verdict = eye.combined <= kGoodAccuracy   ? "good"
                : eye.combined <= kFairAccuracy ? "fair"
                                                : "poor";
  return eye;
}

std::string AccuracyReport(const AccuracyResultStruct& accuracy) {
  std::string report;
  const auto line = [&](const char* name, double x, double y) {
    char text[160];
    if (const std::optional<EyeAccuracy> eye = AccuracyOf(x, y)) {
      std::snprintf(text, sizeof text, "  %-9s %.2f deg (x %.2f, y %.2f): %s\n", name,
                    eye->combined, eye->x, eye->y, eye->verdict.c_str());
    } else {
      std::snprintf(text, sizeof text, "  %-9s not reported by the tracker\n", name);
    }
    report += text;
  };
  line("left eye", accuracy.deviationLeftX, accuracy.deviationLeftY);
  line("right eye", accuracy.deviationRightX, accuracy.deviationRightY);
  char thresholds[160];
  std::snprintf(thresholds, sizeof thresholds,
                "  verdict: good up to %.1f deg, fair up to %.1f deg, poor beyond "
                "(mean deviation at the points, degrees of visual angle)\n",
                kGoodAccuracy, kFairAccuracy);
  return report + thresholds;
}

}  // namespace tiravo::demo
