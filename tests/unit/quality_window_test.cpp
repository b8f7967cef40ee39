// The sums of the live data quality from synthetic samples: white noise of
// a known level, gaps and closed eyes, the window sliding on, the merging of
// buckets, and the figures with and without viewing geometry.
#include "gaze/quality_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "gaze/data_quality.h"

namespace tiravo {
namespace {

constexpr int kRate = 1000;  // Hz: a sample every millisecond
constexpr int kWindowMs = 1000;

GazeSampleStruct Sample(std::int64_t time, double x, double y, bool leftFound = true,
                        bool rightFound = true) {
  GazeSampleStruct sample{};
  sample.timestamp = time;
  sample.leftEye = {x, y, leftFound ? 4.0 : 0.0, 0.0, 0.0, 0.0};
  sample.rightEye = {x, y, rightFound ? 4.0 : -1.0, 0.0, 0.0, 0.0};
  return sample;
}

// Feeds samples at 1 kHz from `start` for `count` milliseconds.
template <class Make>
void Feed(QualityWindow& window, std::int64_t start, int count, Make make) {
  for (int i = 0; i < count; ++i) {
    const std::int64_t time = start + 1000LL * i;
    window.Add(make(i, time), kRate, kWindowMs);
  }
}

TEST(QualityWindow, WhiteNoiseGivesTwiceSigmaBetweenSamplesAndRootTwoSigmaAroundTheMean) {
  constexpr double kSigma = 0.8;
  std::mt19937_64 random(3);
  std::normal_distribution<double> noise(0.0, kSigma);
  QualityWindow window;
  // Far from the origin, as screen coordinates are: the sums lose nothing.
  Feed(window, 50'000'000, 3000, [&](int, std::int64_t time) {
    return Sample(time, 1500.0 + noise(random), 900.0 + noise(random));
  });
  const QualitySums sums = window.Sums();
  // The newest full window: twenty buckets of 50 ms.
  EXPECT_EQ(sums.received, 1000);
  EXPECT_EQ(sums.missing, 0);
  const DataQualityStruct quality =
      DataQualityFrom(sums, kWindowMs, nullptr, AccuracyResultStruct{-1, -1, -1, -1});
  EXPECT_NEAR(quality.leftEye.precisionRms, 2.0 * kSigma, 0.05 * 2.0 * kSigma);
  EXPECT_NEAR(quality.leftEye.precisionSd, std::sqrt(2.0) * kSigma, 0.05 * std::sqrt(2.0) * kSigma);
  EXPECT_EQ(quality.leftEye.lossPercent, 0.0);
  EXPECT_EQ(quality.leftEye.precisionRmsDegrees, -1.0);
  EXPECT_EQ(quality.windowMilliseconds, kWindowMs);
}

TEST(QualityWindow, BucketsMergeToTheMomentsOfAllTheirSamples) {
  EyeSums whole;
  EyeSums first;
  EyeSums second;
  const double xs[] = {1000.5, 1002.0, 999.25, 1001.0, 1003.5, 998.0, 1000.0};
  for (int i = 0; i < 7; ++i) {
    whole.AddPosition(xs[i], -xs[i]);
    (i < 3 ? first : second).AddPosition(xs[i], -xs[i]);
  }
  EyeSums empty;
  empty.Merge(first);
  empty.Merge(second);
  EXPECT_EQ(empty.valid, 7);
  EXPECT_NEAR(empty.meanX, whole.meanX, 1e-9);
  EXPECT_NEAR(empty.squaredDeviationsX, whole.squaredDeviationsX, 1e-9);
  EXPECT_NEAR(empty.squaredDeviationsY, whole.squaredDeviationsY, 1e-9);
}

TEST(QualityWindow, GapsAndLostEyesCountAsLossAndBreakTheSteps) {
  // 200 ms from 10 s: every fifth millisecond missing, the left eye lost in
  // every tenth, the right eye not carried in every twentieth; the gaze
  // steps 1 pixel to and fro in x.
  QualityWindow window;
  for (int i = 0; i < 200; ++i) {
    if (i % 5 == 3) continue;
    window.Add(Sample(10'000'000 + 1000LL * i, 100.0 + (i % 2), 50.0, i % 10 != 1, i % 20 != 2),
               kRate, kWindowMs);
  }
  window.Add(Sample(10'200'000, 100.0, 50.0), kRate, kWindowMs);  // closes the last bucket
  const QualitySums sums = window.Sums();
  EXPECT_EQ(sums.received, 160);
  EXPECT_EQ(sums.missing, 40);
  EXPECT_EQ(sums.eyes[0].invalid, 20);
  EXPECT_EQ(sums.eyes[1].invalid, 10);
  // Steps only between neighbours with the eye: pairs (i-1, i) with neither
  // missing; every one of them is 1 pixel.
  EXPECT_GT(sums.eyes[0].steps, 0);
  EXPECT_DOUBLE_EQ(sums.eyes[0].squaredStepsX, sums.eyes[0].steps);
  EXPECT_EQ(sums.eyes[0].squaredStepsY, 0.0);
  const DataQualityStruct quality =
      DataQualityFrom(sums, kWindowMs, nullptr, AccuracyResultStruct{0.4, 0.3, 0.5, 0.6});
  EXPECT_DOUBLE_EQ(quality.leftEye.lossPercent, 30.0);
  EXPECT_DOUBLE_EQ(quality.rightEye.lossPercent, 25.0);
  EXPECT_DOUBLE_EQ(quality.leftEye.precisionRms, 1.0);
  EXPECT_EQ(quality.leftEye.accuracyX, 0.4);
  EXPECT_EQ(quality.rightEye.accuracyY, 0.6);
}

TEST(QualityWindow, AGazeThatIsNoNumberCountsAsAnEyeNotFound) {
  QualityWindow window;
  Feed(window, 10'000'000, 100, [](int i, std::int64_t time) {
    return Sample(time, i == 20 ? std::nan("") : 1.0 + (i % 2), i == 30 ? INFINITY : 1.0);
  });
  const QualitySums sums = window.Sums();
  EXPECT_EQ(sums.eyes[0].invalid, 2);
  const DataQualityStruct quality =
      DataQualityFrom(sums, kWindowMs, nullptr, AccuracyResultStruct{-1, -1, -1, -1});
  EXPECT_DOUBLE_EQ(quality.leftEye.precisionRms, 1.0);
  EXPECT_TRUE(std::isfinite(quality.leftEye.precisionSd));
}

TEST(QualityWindow, ALongGapCountsForOneWindowAtMostAndSlidesOut) {
  QualityWindow window;
  Feed(window, 10'000'000, 100, [](int, std::int64_t time) { return Sample(time, 1.0, 1.0); });
  // Ten seconds without samples (tracking paused), then the stream again.
  Feed(window, 20'100'000, 100, [](int, std::int64_t time) { return Sample(time, 1.0, 1.0); });
  QualitySums sums = window.Sums();
  EXPECT_LE(sums.missing, kWindowMs * kRate / 1000);
  EXPECT_GT(sums.missing, 0);
  // A window later the gap has left it.
  Feed(window, 20'200'000, 1100, [](int, std::int64_t time) { return Sample(time, 1.0, 1.0); });
  sums = window.Sums();
  EXPECT_EQ(sums.missing, 0);
  EXPECT_EQ(sums.received, 1000);
}

// Time stamps come from the network: jumps across the whole int64 range, a
// server that claims a huge rate and a window of a minute stay counts.
TEST(QualityWindow, WildTimeStampsAndRatesKeepTheCountsInRange) {
  QualityWindow window;
  const std::int64_t wild[] = {INT64_MIN + 1, INT64_MAX, -5, INT64_MAX, INT64_MIN + 1, 0};
  for (int round = 0; round < 200; ++round) {
    for (std::int64_t time : wild) window.Add(Sample(time, 1.0, 1.0), INT32_MAX, 60'000);
  }
  const QualitySums sums = window.Sums();
  EXPECT_GE(sums.missing, 0);
  EXPECT_GE(sums.received, 1);
  EXPECT_LE(sums.received, 1200);
  const DataQualityStruct figures =
      DataQualityFrom(sums, 60'000, nullptr, AccuracyResultStruct{-1, -1, -1, -1});
  EXPECT_GE(figures.leftEye.lossPercent, 0.0);
  EXPECT_LE(figures.leftEye.lossPercent, 100.0);
}

TEST(QualityWindow, ANewWindowLengthOrAResetStartsAnew) {
  QualityWindow window;
  Feed(window, 10'000'000, 300, [](int, std::int64_t time) { return Sample(time, 1.0, 1.0); });
  EXPECT_GT(window.Sums().received, 0);
  window.Add(Sample(10'300'000, 1.0, 1.0), kRate, 2000);
  EXPECT_EQ(window.Sums().received, 0);
  Feed(window, 10'301'000, 300, [](int, std::int64_t time) { return Sample(time, 1.0, 1.0); });
  EXPECT_GT(window.Sums().received, 0);
  window.Reset();
  EXPECT_EQ(window.Sums().received, 0);
}

TEST(DataQualityFigures, DegreesFollowThePixelSizeOfEachAxisAndTheDistance) {
  QualitySums sums;
  sums.received = 10;
  EyeSums& eye = sums.eyes[0];
  eye.valid = 10;
  eye.squaredDeviationsX = 10.0 * 4.0;  // sd 2 pixels in x, 0 in y
  eye.steps = 9;
  eye.squaredStepsY = 9.0 * 9.0;  // steps of 3 pixels in y only
  sums.eyes[1].invalid = 10;
  const ViewingGeometry geometry{0.5, 0.25, 500.0};
  const DataQualityStruct quality =
      DataQualityFrom(sums, kWindowMs, &geometry, AccuracyResultStruct{-1, -1, -1, -1});
  const double degreesX = std::atan(0.5 / 500.0) * 180.0 / std::numbers::pi;
  const double degreesY = std::atan(0.25 / 500.0) * 180.0 / std::numbers::pi;
  EXPECT_NEAR(quality.leftEye.precisionSd, 2.0, 1e-12);
  EXPECT_NEAR(quality.leftEye.precisionSdDegrees, 2.0 * degreesX, 1e-12);
  EXPECT_NEAR(quality.leftEye.precisionRms, 3.0, 1e-12);
  EXPECT_NEAR(quality.leftEye.precisionRmsDegrees, 3.0 * degreesY, 1e-12);
  // The right eye was never found: nothing is known of it but its loss.
  EXPECT_EQ(quality.rightEye.precisionRms, -1.0);
  EXPECT_EQ(quality.rightEye.precisionSd, -1.0);
  EXPECT_EQ(quality.rightEye.lossPercent, 100.0);
}

}  // namespace
}  // namespace tiravo
