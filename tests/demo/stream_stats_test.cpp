// The demo's stream counters: the rate of the last second, lost samples from
// time-stamp gaps, late arrivals against the quickest delivery.
#include "stream_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace tiravo::demo {
namespace {

using namespace std::chrono_literals;

GazeSampleStruct Sample(std::int64_t timestampUs, double diameter = 3.5) {
  GazeSampleStruct sample{};
  sample.timestamp = timestampUs;
  sample.leftEye = {100.0, 200.0, diameter, 0, 0, 0};
  sample.rightEye = {300.0, 400.0, diameter, 0, 0, 0};
  return sample;
}

// Feeds samples at these time stamps, each arriving with a constant transit.
std::uint64_t LostAfter(const std::vector<std::int64_t>& timestamps, int rate) {
  StreamStats stats(rate);
  const Clock::time_point base = Clock::now();
  for (std::int64_t t : timestamps) stats.AddSample(Sample(t), base + std::chrono::microseconds(t));
  return stats.Snapshot(base).lost;
}

TEST(DemoStreamStats, RateIsTheSamplesOfTheLastSecond) {
  struct Case {
    int rate;
    std::chrono::microseconds firstArrival;  // after counting began
    std::chrono::milliseconds at;            // when the status is read
  };
  // The first status line comes at 1 s; later ones see a full second.
  const std::vector<Case> cases = {
      {1, 800ms, 1000ms},    {1, 300ms, 2500ms},    {2, 250ms, 1000ms},  {60, 8333us, 1000ms},
      {500, 1000us, 1000ms}, {500, 1000us, 3700ms}, {1000, 500us, 500ms}};
  for (const Case& c : cases) {
    const Clock::time_point start = Clock::now();
    StreamStats stats(c.rate, start);
    const auto period = std::chrono::microseconds(1'000'000 / c.rate);
    std::int64_t timestampUs = 0;
    for (auto arrival = c.firstArrival; arrival <= c.at; arrival += period) {
      stats.AddSample(Sample(timestampUs += period.count()), start + arrival);
    }
    EXPECT_NEAR(stats.Snapshot(start + c.at).rateHz, c.rate, 0.5)
        << c.rate << " Hz, read at " << c.at.count() << " ms";
  }
}

TEST(DemoStreamStats, LostSamplesFromTimeStampGaps) {
  struct Case {
    std::vector<std::int64_t> timestamps;
    int rate;
    std::uint64_t lost;
  };
  const std::vector<Case> cases = {
      {{1000, 3000, 5000, 7000}, 500, 0},  // steady 2 ms
      {{1000, 3000, 5900, 7900}, 500, 0},  // 2.9 ms: within 1.5 periods
      {{1000, 3000, 7000, 9000}, 500, 1},  // one sample missing
      {{1000, 3000, 11000}, 500, 3},       // three missing
      {{1000, 3000, 3000, 5000}, 500, 0},  // a repeat is no loss
      {{1000, 3000, 2000, 4000}, 500, 0},  // going back is no loss
      {{1000, 9000}, 0, 0},                // unknown rate: not counted
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LostAfter(c.timestamps, c.rate), c.lost)
        << "case with " << c.timestamps.size() << " samples, last " << c.timestamps.back();
  }
}

TEST(DemoStreamStats, LateIsMeasuredAgainstTheQuickestDelivery) {
  StreamStats stats(500);  // allowance: two periods, 4 ms
  const Clock::time_point base = Clock::now();
  const auto deliver = [&](std::int64_t t, std::int64_t extraUs) {
    stats.AddSample(Sample(t), base + std::chrono::microseconds(t + 700 + extraUs));
  };
  deliver(2000, 0);
  deliver(4000, 3000);   // 3 ms slower: within the allowance
  deliver(6000, 5000);   // 5 ms slower: late
  deliver(8000, -300);   // quicker than all so far: the new reference
  deliver(10000, 4500);  // 4.8 ms slower than that: late
  EXPECT_EQ(stats.Snapshot(base).late, 2u);
}

TEST(DemoStreamStats, GazeIsTheMeanOfTheTrackedEyes) {
  GazeSampleStruct both = Sample(1000);
  EXPECT_DOUBLE_EQ(TrackedGaze(both)->x, 200.0);
  EXPECT_DOUBLE_EQ(TrackedGaze(both)->y, 300.0);
  GazeSampleStruct rightOnly = both;
  rightOnly.leftEye.diameter = 0.0;  // a closed eye
  EXPECT_DOUBLE_EQ(TrackedGaze(rightOnly)->x, 300.0);
  EXPECT_FALSE(TrackedGaze(Sample(1000, 0.0)));
  GazeSampleStruct notCarried = both;
  notCarried.leftEye.diameter = -1.0;  // a monocular sample's missing eye
  EXPECT_DOUBLE_EQ(TrackedGaze(notCarried)->y, 400.0);
}

}  // namespace
}  // namespace tiravo::demo
