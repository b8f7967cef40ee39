#include "gaze/timestamp_gaps.h"

#include <cmath>

namespace tiravo {

TimestampGaps::Step TimestampGaps::Note(std::int64_t timestampUs, int sampleRate) {
  if (sampleRate <= 0) return {};
  // Periods from the newest sample, rounded: time stamps jitter a little.
  const double period = 1e6 / sampleRate;
  const double periods = std::round(static_cast<double>(timestampUs - newest_) / period);
  if (!started_ || sampleRate != sampleRate_ || periods <= -kWindow) {
    started_ = true;
    sampleRate_ = sampleRate;
    newest_ = timestampUs;
    arrived_ = 1;
    return {};
  }
  Step step;
  if (periods > 0) {
    // Far beyond the window: a long loss (counted, up to what an int64 holds).
    const std::int64_t ahead = periods < 9.0e18 ? static_cast<std::int64_t>(periods) : INT64_MAX;
    step.missing = ahead - 1;
    arrived_ = ahead < kWindow ? (arrived_ << ahead) | 1 : 1;
    newest_ = timestampUs;
    return step;
  }
  const auto back = static_cast<int>(-periods);
  const std::uint64_t bit = std::uint64_t{1} << back;
  if (arrived_ & bit) {
    step.duplicate = true;
  } else {
    arrived_ |= bit;
    step.late = true;
    step.missing = -1;
  }
  return step;
}

}  // namespace tiravo
