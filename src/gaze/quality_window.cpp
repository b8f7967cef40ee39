/*
 * Keeps running data quality sums over a sliding time window without storing the samples. Add
 * sorts each sample into a bucket by its time stamp and pushes the bucket to the finished ones
 * when the index changes. Sums merges the finished buckets that still lie in the window, so the
 * bucket being filled is not part of the result. Only the previous sample is kept, for gaps and
 * steps.
 */
#include "gaze/quality_window.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tiravo {
namespace {

// Combines two groups' means and squared deviations without their values. {1, 3} has mean 2 and
// deviations 2; merging {5} gives delta 3, mean 2 + 3 * 1 / 3 = 3 and deviations 2 + 9 * 2 * 1 / 3
// = 8. The counts must not both be 0.
void MergeMoments(int countA, double& mean, double& squaredDeviations, int countB, double meanB,
                  double squaredDeviationsB) {
  const double total = static_cast<double>(countA + countB);
  const double delta = meanB - mean;
  mean += delta * static_cast<double>(countB) / total;
  squaredDeviations +=
      squaredDeviationsB + delta * delta * static_cast<double>(countA) * countB / total;
}

// Samples missing between two time stamps at the sample rate: the whole
// periods between them less one, rounded, so that a little jitter or a
// slightly fast server clock is no gap.
int MissingBetween(std::int64_t previous, std::int64_t next, int sampleRate, int cap) {
  if (sampleRate <= 0 || next <= previous) return 0;
  // In doubles: a peer's time stamps may lie further apart than int64 holds.
  const double periods =
      (static_cast<double>(next) - static_cast<double>(previous)) * sampleRate / 1e6;
  // At 250 Hz, stamps 12000 apart are 3 periods, so 2 samples are missing; 5000 apart is 1.25,
  // rounded to 1, so none is.
  const double missing = std::round(periods) - 1.0;
  if (missing <= 0.0) return 0;
  // The cap is applied before the cast, since converting a double beyond the int range is
  // undefined.
  return static_cast<int>(std::min(missing, static_cast<double>(cap)));
}

// Counts only grow; a window fed wild time stamps stops at the int range
// instead of overflowing.
int AddCounts(int a, int b) {
  return static_cast<int>(std::min<std::int64_t>(std::int64_t{a} + b, INT_MAX));
}

}  // namespace

// Each deviation term multiplies the distance to the old mean by the distance to the new one, so
// the mean must be updated in between. Positions 1 and then 3: dx is 2, the mean becomes 2, and 2
// * 1 is added.
void EyeSums::AddPosition(double x, double y) {
  ++valid;
  const double dx = x - meanX;
  const double dy = y - meanY;
  meanX += dx / valid;
  meanY += dy / valid;
  squaredDeviationsX += dx * (x - meanX);
  squaredDeviationsY += dy * (y - meanY);
}

void EyeSums::Merge(const EyeSums& other) {
  if (other.valid > 0) {
    if (valid == 0) {
      meanX = other.meanX;
      meanY = other.meanY;
      squaredDeviationsX = other.squaredDeviationsX;
      squaredDeviationsY = other.squaredDeviationsY;
    } else {
      MergeMoments(valid, meanX, squaredDeviationsX, other.valid, other.meanX,
                   other.squaredDeviationsX);
      MergeMoments(valid, meanY, squaredDeviationsY, other.valid, other.meanY,
                   other.squaredDeviationsY);
    }
    // Added after both axes are merged, as each merge needs the old count as its weight.
    valid += other.valid;
  }
  invalid += other.invalid;
  steps += other.steps;
  squaredStepsX += other.squaredStepsX;
  squaredStepsY += other.squaredStepsY;
}

void QualitySums::Merge(const QualitySums& other) {
  received = AddCounts(received, other.received);
  missing = AddCounts(missing, other.missing);
  for (std::size_t eye = 0; eye < eyes.size(); ++eye) eyes[eye].Merge(other.eyes[eye]);
}

void QualityWindow::Add(const GazeSampleStruct& sample, int sampleRate, int windowMilliseconds) {
  // Another window length changes the bucket length, so old indexes would no longer compare with
  // new ones.
  if (windowMilliseconds != windowMilliseconds_) {
    Reset();
    windowMilliseconds_ = windowMilliseconds;
  }
  // At least 1, so the division below is defined even for a tiny window.
  const std::int64_t bucketMicroseconds =
      std::max<std::int64_t>(1, std::int64_t{windowMilliseconds} * 1000 / kBuckets);
  const std::int64_t index = sample.timestamp / bucketMicroseconds;
  // Tests for a different index, not a higher one: a time stamp that jumps back closes the bucket
  // too.
  if (bucketOpen_ && index != open_.index) {
    finished_.Push(open_);
    bucketOpen_ = false;
  }
  if (!bucketOpen_) {
    bucketOpen_ = true;
    open_ = Bucket{index, {}};
  }
  QualitySums& sums = open_.sums;
  ++sums.received;
  // Says only that time moved forward; whether samples are missing is tested separately below.
  const bool gapless = havePrevious_ && sample.timestamp > previous_.timestamp;
  // The cap is one window's worth of samples: 1000 ms at 250 Hz counts at most 250 missing,
  // however long the pause.
  const int missing =
      havePrevious_
          ? MissingBetween(
                previous_.timestamp, sample.timestamp, sampleRate,
                static_cast<int>(std::min<std::int64_t>(
                    std::int64_t{windowMilliseconds} * std::max(sampleRate, 0) / 1000, INT_MAX)))
          : 0;
  sums.missing = AddCounts(sums.missing, missing);
  const EyeValueStruct* eyes[2] = {&sample.leftEye, &sample.rightEye};
  const EyeValueStruct* previousEyes[2] = {&previous_.leftEye, &previous_.rightEye};
  for (std::size_t eye = 0; eye < 2; ++eye) {
    EyeSums& eyeSums = sums.eyes[eye];
    if (!EyeFound(*eyes[eye])) {
      ++eyeSums.invalid;
      continue;
    }
    eyeSums.AddPosition(eyes[eye]->gazeX, eyes[eye]->gazeY);
    // A step only between neighbours: nothing missing between them.
    if (gapless && missing == 0 && EyeFound(*previousEyes[eye])) {
      const double dx = eyes[eye]->gazeX - previousEyes[eye]->gazeX;
      const double dy = eyes[eye]->gazeY - previousEyes[eye]->gazeY;
      ++eyeSums.steps;
      eyeSums.squaredStepsX += dx * dx;
      eyeSums.squaredStepsY += dy * dy;
    }
  }
  // Kept even when no eye was found, so a lost eye breaks the chain of steps instead of being
  // bridged.
  havePrevious_ = true;
  previous_ = sample;
}

// The open bucket is discarded, not pushed. previous_ keeps its old values, which havePrevious_
// bars from use.
void QualityWindow::Reset() {
  bucketOpen_ = false;
  havePrevious_ = false;
  finished_.Clear();
}

QualitySums QualityWindow::Sums() const {
  const auto finished = finished_.Take();
  QualitySums total;
  if (finished.count == 0) return total;
  const std::int64_t newestIndex =
      finished.entries[static_cast<std::size_t>(finished.newest)].index;
  for (int i = 0; i < finished.count; ++i) {
    const Bucket& bucket = finished.entries[static_cast<std::size_t>(i)];
    // Both bounds matter: the lower drops buckets from before a long pause, the upper those with
    // higher indexes left from before the time stamps jumped back.
    if (bucket.index <= newestIndex && bucket.index > newestIndex - kBuckets) {
      total.Merge(bucket.sums);
    }
  }
  return total;
}

}  // namespace tiravo
