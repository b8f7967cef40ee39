// Counts what the demo sees of the gaze stream: samples delivered, the rate
// of the last second, the newest gaze, lost and late samples. Fed from the
// library's sample delivery thread, read by the status line.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "TiravoAPI.h"

namespace tiravo::demo {

using Clock = std::chrono::steady_clock;

struct GazePoint {
  double x = 0.0;
  double y = 0.0;
};

struct StreamSnapshot {
  std::uint64_t samples = 0;
  double rateHz = 0.0;            // delivered in the last second (Hz)
  std::optional<GazePoint> gaze;  // unset: no sample yet, or no eye tracked
  bool anySample = false;
  // Not counted here: the run sets the fixations of its FixationTrail, the
  // ones the scanpath plot draws.
  std::uint64_t fixations = 0;
  std::uint64_t lost = 0;
  std::uint64_t late = 0;
};

// The smallest transit offset (arrival time minus the tracker's time stamp)
// of the last two windows of ten seconds: the quickest delivery seen lately.
// Two windows keep a slow drift between the two clocks from piling up.
class QuickestTransit {
 public:
  static constexpr std::chrono::seconds kWindow{10};

  // Records one sample's offset; returns the quickest offset before it, if any.
  std::optional<std::int64_t> Add(std::int64_t offsetUs, Clock::time_point arrival);

 private:
  std::optional<std::int64_t> previousWindow_;
  std::optional<std::int64_t> currentWindow_;
  Clock::time_point windowStart_{};
};

class StreamStats {
 public:
  // `sampleRate` is the tracker's nominal rate (Hz); 0 or less switches
  // the loss and lateness counts off. `start` is when the counting begins:
  // the rate's window never reaches back before it.
  explicit StreamStats(int sampleRate, Clock::time_point start = Clock::now());

  void AddSample(const GazeSampleStruct& sample, Clock::time_point arrival);
  StreamSnapshot Snapshot(Clock::time_point now) const;

 private:
  // Keeps the arrivals of (now - 1 s, now]. mutex_ held.
  void DropOlderThanOneSecond(Clock::time_point now) const;

  const std::int64_t periodUs_;
  const Clock::time_point start_;
  mutable std::mutex mutex_;
  std::uint64_t samples_ = 0;
  std::uint64_t lost_ = 0;
  std::uint64_t late_ = 0;
  std::optional<std::int64_t> previousTimestamp_;
  std::optional<GazePoint> gaze_;
  bool anySample_ = false;
  mutable std::deque<Clock::time_point> lastSecond_;  // arrivals, oldest first
  QuickestTransit quickest_;
};

// The mean gaze of the eyes that are tracked (pupil diameter above 0), or
// nothing when neither is.
std::optional<GazePoint> TrackedGaze(const GazeSampleStruct& sample);

}  // namespace tiravo::demo
