/*
 * Gathers counts from arriving samples and hands out consistent copies of them. AddSample and
 * Snapshot take the same mutex, so they may run on different threads. Loss is judged from the
 * tracker's time stamps alone, lateness from arrival time against time stamp, and the rate from
 * the arrivals of the last second, which both methods trim.
 */
#include "stream_stats.h"

#include <algorithm>
#include <cmath>

namespace tiravo::demo {
namespace {

// A gap above 1.5 periods between two time stamps means samples were lost.
std::uint64_t LostInGap(std::int64_t gapUs, std::int64_t periodUs) {
  // The 1.5 periods compared in whole numbers. At a period of 2000 us a gap of 3000 counts
  // nothing, 3001 counts one lost, and 8000 is four periods, so three lost.
  if (periodUs <= 0 || 2 * gapUs <= 3 * periodUs) return 0;
  const auto periods = static_cast<std::uint64_t>(
      std::llround(static_cast<double>(gapUs) / static_cast<double>(periodUs)));
  return periods > 1 ? periods - 1 : 1;
}

}  // namespace

std::optional<std::int64_t> QuickestTransit::Add(std::int64_t offsetUs, Clock::time_point arrival) {
  if (!currentWindow_) {
    windowStart_ = arrival;
  } else if (arrival - windowStart_ >= kWindow) {
    // The finished window's minimum lives on for one more window, so there is still a reference
    // while the new window is nearly empty.
    previousWindow_ = currentWindow_;
    currentWindow_.reset();
    windowStart_ = arrival;
  }
  // Worked out before this sample is recorded, so a sample is compared only with earlier ones.
  std::optional<std::int64_t> quickest = previousWindow_;
  if (currentWindow_ && (!quickest || *currentWindow_ < *quickest)) quickest = currentWindow_;
  if (!currentWindow_ || offsetUs < *currentWindow_) currentWindow_ = offsetUs;
  return quickest;
}

std::optional<GazePoint> TrackedGaze(const GazeSampleStruct& sample) {
  GazePoint sum;
  int eyes = 0;
  for (const EyeValueStruct* eye : {&sample.leftEye, &sample.rightEye}) {
    if (eye->diameter > 0.0) {
      sum.x += eye->gazeX;
      sum.y += eye->gazeY;
      ++eyes;
    }
  }
  if (eyes == 0) return std::nullopt;
  // With one eye tracked this is that eye's gaze, not half of it.
  return GazePoint{sum.x / eyes, sum.y / eyes};
}

StreamStats::StreamStats(int sampleRate, Clock::time_point start)
    : periodUs_(sampleRate > 0 ? 1'000'000 / sampleRate : 0), start_(start) {}

void StreamStats::AddSample(const GazeSampleStruct& sample, Clock::time_point arrival) {
  const std::int64_t arrivalUs =
      std::chrono::duration_cast<std::chrono::microseconds>(arrival.time_since_epoch()).count();
  std::lock_guard lock(mutex_);
  ++samples_;
  anySample_ = true;
  gaze_ = TrackedGaze(sample);
  lastSecond_.push_back(arrival);
  DropOlderThanOneSecond(arrival);
  // A repeated or backward time stamp counts no loss, yet it becomes the reference for the next
  // gap.
  if (previousTimestamp_ && sample.timestamp > *previousTimestamp_) {
    lost_ += LostInGap(sample.timestamp - *previousTimestamp_, periodUs_);
  }
  previousTimestamp_ = sample.timestamp;
  if (periodUs_ > 0) {
    // The two clocks have unrelated zero points; that difference cancels when the quickest offset
    // is subtracted.
    const std::int64_t offsetUs = arrivalUs - sample.timestamp;
    const auto quickest = quickest_.Add(offsetUs, arrival);
    // Two periods, but at least 2 ms: 4000 us at 500 Hz, and 2000 us at 2000 Hz.
    const std::int64_t allowanceUs = std::max<std::int64_t>(2 * periodUs_, 2000);
    if (quickest && offsetUs - *quickest > allowanceUs) ++late_;
  }
}

void StreamStats::DropOlderThanOneSecond(Clock::time_point now) const {
  while (!lastSecond_.empty() && now - lastSecond_.front() >= std::chrono::seconds(1)) {
    lastSecond_.pop_front();
  }
}

StreamSnapshot StreamStats::Snapshot(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  DropOlderThanOneSecond(now);
  StreamSnapshot snapshot;
  snapshot.samples = samples_;
  // Over the first second the window is the time since counting began. It
  // must not start at the first arrival: that arrival would then be counted
  // inside a window that it opens, one sample too many at every rate.
  const std::chrono::duration<double> window =
      std::min<Clock::duration>(now - start_, std::chrono::seconds(1));
  // Under 100 ms the rate stays 0, as a few arrivals over a tiny window would give a wild figure.
  if (window >= std::chrono::milliseconds(100)) {
    snapshot.rateHz = static_cast<double>(lastSecond_.size()) / window.count();
  }
  snapshot.gaze = gaze_;
  snapshot.anySample = anySample_;
  snapshot.lost = lost_;
  snapshot.late = late_;
  return snapshot;
}

}  // namespace tiravo::demo
