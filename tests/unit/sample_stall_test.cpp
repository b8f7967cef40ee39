// The decision of the stream watch: when a sample stream counts as stalled,
// when it is started again and when it has resumed.
#include "gaze/sample_stall.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tiravo {
namespace {

using Action = SampleStallDetector::Action;

// Drives a detector over a clock of its own: samples arrive by `Arrive`,
// `At` moves the clock and asks the detector.
class StallDriver {
 public:
  explicit StallDriver(int rate = 500) : rate_(rate) {}
  void Arrive() { ++samples_; }
  Action At(std::int64_t ms, bool watching = true, bool busy = false) {
    return detector_.Update(ms, samples_, watching, busy, rate_);
  }
  const SampleStallDetector& detector() const { return detector_; }

 private:
  SampleStallDetector detector_;
  std::uint64_t samples_ = 0;
  int rate_;
};

TEST(SampleStallTest, LimitIsASecondOrTwentySamplePeriods) {
  EXPECT_EQ(StallLimitMs(500), 1000);
  EXPECT_EQ(StallLimitMs(20), 1000);
  EXPECT_EQ(StallLimitMs(10), 2000);
  EXPECT_EQ(StallLimitMs(1), 20000);
  EXPECT_EQ(StallLimitMs(0), 1000);  // rate not known yet
}

TEST(SampleStallTest, StallAfterTheLimitThenRestartsOnceASecondUntilSamplesCome) {
  StallDriver watch;
  watch.Arrive();
  EXPECT_EQ(watch.At(0), Action::kNone);
  EXPECT_EQ(watch.At(1000), Action::kNone);  // exactly the limit is not yet a stall
  EXPECT_EQ(watch.At(1001), Action::kStalled);
  EXPECT_TRUE(watch.detector().stalled());
  EXPECT_EQ(watch.At(1500), Action::kNone);
  EXPECT_EQ(watch.At(2000), Action::kNone);
  EXPECT_EQ(watch.At(2001), Action::kRestart);
  EXPECT_EQ(watch.At(2900), Action::kNone);
  EXPECT_EQ(watch.At(3001), Action::kRestart);
  watch.Arrive();
  EXPECT_EQ(watch.At(3100), Action::kResumed);
  EXPECT_FALSE(watch.detector().stalled());
  // A new stall needs a new silence of the full limit.
  EXPECT_EQ(watch.At(4100), Action::kNone);
  EXPECT_EQ(watch.At(4101), Action::kStalled);
}

TEST(SampleStallTest, SlowRatesWaitTwentySamplePeriods) {
  StallDriver watch(10);
  watch.Arrive();
  EXPECT_EQ(watch.At(0), Action::kNone);
  EXPECT_EQ(watch.At(1500), Action::kNone);
  EXPECT_EQ(watch.At(2001), Action::kStalled);
}

TEST(SampleStallTest, StreamThatNeverDeliveredIsNoStall) {
  StallDriver watch;
  for (std::int64_t ms = 0; ms <= 10000; ms += 100) EXPECT_EQ(watch.At(ms), Action::kNone);
}

TEST(SampleStallTest, SamplesOfAnEarlierConnectionDoNotCount) {
  // The running count stood at 500 when this connection began; none comes.
  SampleStallDetector detector(500);
  for (std::int64_t ms = 0; ms <= 5000; ms += 100) {
    EXPECT_EQ(detector.Update(ms, 500, true, false, 500), Action::kNone);
  }
  // One sample of this connection, then silence: a stall.
  EXPECT_EQ(detector.Update(5100, 501, true, false, 500), Action::kNone);
  EXPECT_EQ(detector.Update(6101, 501, true, false, 500), Action::kStalled);
}

TEST(SampleStallTest, NothingIsWatchedWhileTheStreamIsNotDue) {
  StallDriver watch;
  watch.Arrive();
  EXPECT_EQ(watch.At(0), Action::kNone);
  // Stopped (or tracking paused): silence is intended.
  EXPECT_EQ(watch.At(5000, false), Action::kNone);
  // Due again: only a stream that delivers again is watched.
  EXPECT_EQ(watch.At(6000), Action::kNone);
  EXPECT_EQ(watch.At(9000), Action::kNone);
  watch.Arrive();
  EXPECT_EQ(watch.At(9100), Action::kNone);
  EXPECT_EQ(watch.At(10101), Action::kStalled);
  // Stopping the stream ends a stall without a resumption.
  EXPECT_EQ(watch.At(10200, false), Action::kNone);
  EXPECT_FALSE(watch.detector().stalled());
}

TEST(SampleStallTest, ReceiveLoopHeldByTheCallerIsNoStall) {
  StallDriver watch;
  watch.Arrive();
  EXPECT_EQ(watch.At(0), Action::kNone);
  EXPECT_EQ(watch.At(3000, true, true), Action::kNone);
  EXPECT_EQ(watch.At(3900), Action::kNone);
  EXPECT_EQ(watch.At(4001), Action::kStalled);
}

}  // namespace
}  // namespace tiravo
