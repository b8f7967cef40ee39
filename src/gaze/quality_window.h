// The sums behind the live data quality, over a sliding window of server
// time: the window is cut into twenty buckets, the receive thread fills the
// newest one by itself and hands each finished bucket over under a lock, and
// a reader combines the buckets of the window. Per eye a bucket keeps the
// count of samples with and without the eye, the mean and the sum of squared
// deviations of its gaze (Welford, combined across buckets by Chan's rule,
// so that large screen coordinates lose no precision), and the sum of
// squared steps between successive samples with the eye.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "TiravoAPI.h"
#include "gaze/eye_found.h"
#include "gaze/window_ring.h"

namespace tiravo {

struct EyeSums {
  int valid = 0;
  int invalid = 0;
  double meanX = 0.0;
  double meanY = 0.0;
  double squaredDeviationsX = 0.0;
  double squaredDeviationsY = 0.0;
  int steps = 0;
  double squaredStepsX = 0.0;
  double squaredStepsY = 0.0;

  void AddPosition(double x, double y);
  void Merge(const EyeSums& other);
};

struct QualitySums {
  int received = 0;
  int missing = 0;
  std::array<EyeSums, 2> eyes;  // left, right

  void Merge(const QualitySums& other);
};

class QualityWindow {
 public:
  static constexpr int kBuckets = 20;

  // Receive thread: one published sample; `sampleRate` (Hz) tells the gaps.
  // A window length other than the one in use starts the window anew.
  void Add(const GazeSampleStruct& sample, int sampleRate, int windowMilliseconds);
  // Forgets everything; the next sample starts a new window.
  void Reset();

  // Any thread: the sums of the finished buckets of the newest window.
  QualitySums Sums() const;

 private:
  struct Bucket {
    std::int64_t index = 0;
    QualitySums sums;
  };
  void AddSteps(const GazeSampleStruct& sample);

  // The receive thread's own state.
  int windowMilliseconds_ = 0;
  bool bucketOpen_ = false;
  Bucket open_;
  bool havePrevious_ = false;
  GazeSampleStruct previous_{};

  WindowRing<Bucket, kBuckets> finished_;
};

}  // namespace tiravo
