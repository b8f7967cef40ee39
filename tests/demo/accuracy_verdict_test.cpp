// The verdict on a validation per eye: the distance of the two deviations
// against the thresholds, and an eye the tracker did not report.
#include "accuracy_verdict.h"

#include <gtest/gtest.h>

namespace tiravo::demo {
namespace {

TEST(AccuracyVerdict, DistanceOfBothAxesAgainstTheThresholds) {
  struct Case {
    double x;
    double y;
    const char* verdict;
  };
  for (const Case& c : {Case{0.3, 0.4, "good"}, Case{0.4, 0.4, "fair"}, Case{0.6, 0.8, "fair"},
                        Case{1.0, 0.1, "poor"}, Case{0.0, 0.0, "good"}}) {
    const std::optional<EyeAccuracy> eye = AccuracyOf(c.x, c.y);
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->verdict, c.verdict) << c.x << ", " << c.y;
  }
  EXPECT_FALSE(AccuracyOf(-1.0, -1.0));
}

TEST(AccuracyVerdict, ReportNamesEachEyeAndTheThresholds) {
  const std::string report = AccuracyReport({0.3, 0.4, -1.0, -1.0});
  EXPECT_NE(report.find("  left eye  0.50 deg (x 0.30, y 0.40): good\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("  right eye not reported by the tracker\n"), std::string::npos) << report;
  EXPECT_NE(report.find("good up to 0.5 deg, fair up to 1.0 deg, poor beyond"), std::string::npos);
}

}  // namespace
}  // namespace tiravo::demo
