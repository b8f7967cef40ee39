// Samples missing, late and repeated, told from the server's time stamps.
#include "gaze/timestamp_gaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace tiravo {
namespace {

// Runs series of microsecond time stamps through TimestampGaps and compares the totals of missing,
// late and repeated samples. Each series goes through one object in order, because a step is
// judged against the stamps before it. A last test covers what makes the object forget them.
struct GapCase {
  const char* name;
  int rate;
  std::vector<std::int64_t> times;
  std::int64_t missing;  // the sum over all samples
  int late;
  int duplicates;
};

// GoogleTest finds this by argument lookup and prints the case's name for the parameter.
void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class TimestampGapsTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(TimestampGapsTest, CountsWhatTheStreamLacks) {
  const GapCase& c = GetParam();
  TimestampGaps gaps;
  std::int64_t missing = 0;
  int late = 0;
  int duplicates = 0;
  for (std::int64_t t : c.times) {
    const TimestampGaps::Step step = gaps.Note(t, c.rate);
    // A late sample takes back a loss counted earlier: 1000, 3000 counts one missing, and 2000
    // then brings the sum back to 0.
    missing += step.missing;
    late += step.late;
    duplicates += step.duplicate;
  }
  EXPECT_EQ(missing, c.missing);
  EXPECT_EQ(late, c.late);
  EXPECT_EQ(duplicates, c.duplicates);
}

// A gap counts its whole periods, rounded, less one. At rate 60 a period is about 16667, so 50000
// to 100000 is three periods and two missing.
INSTANTIATE_TEST_SUITE_P(
    Streams, TimestampGapsTest,
    ::testing::Values(
        GapCase{"Steady", 1000, {1000, 2000, 3000, 4000}, 0, 0, 0},
        GapCase{"JitterWithinHalfAPeriod", 1000, {1000, 2400, 2900, 4100}, 0, 0, 0},
        GapCase{"OneAndThreeLost", 1000, {1000, 3000, 4000, 8000}, 4, 0, 0},
        GapCase{"UnevenPeriod", 60, {16667, 33333, 50000, 100000}, 2, 0, 0},
        GapCase{"SwappedPairFillsItsGap", 1000, {1000, 3000, 2000, 4000}, 0, 1, 0},
        GapCase{"LateAfterALoss", 1000, {1000, 4000, 2000, 5000}, 1, 1, 0},
        GapCase{"RepeatedNewestAndOlder", 1000, {1000, 2000, 2000, 3000, 1000}, 0, 0, 2},
        GapCase{"LateSampleTwiceIsOneLateOneDuplicate", 1000, {1000, 3000, 2000, 2000}, 0, 1, 1},
        GapCase{
            "FarBackIsAClockRestartNotALateSample", 1000, {900000, 901000, 1000, 2000}, 0, 0, 0},
        GapCase{"LongLossBeyondTheWindow", 1000, {1000, 1'001'000, 1'002'000}, 999, 0, 0},
        GapCase{"UnknownRateMeasuresNothing", 0, {1000, 5000, 9000}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<GapCase>& param) { return std::string(param.param.name); });

TEST(TimestampGaps, RestartAndANewRateStartAfresh) {
  TimestampGaps gaps;
  gaps.Note(1000, 1000);
  gaps.Restart();
  // Without the restart, 1000 to 500000 would be 499 periods and 498 missing.
  EXPECT_EQ(gaps.Note(500'000, 1000).missing, 0) << "after a pause";
  EXPECT_EQ(gaps.Note(510'000, 1000).missing, 9);
  // At the old rate these 10000 microseconds would again mean 9 missing.
  EXPECT_EQ(gaps.Note(520'000, 100).missing, 0) << "the rate changed";
  // The period is now 10000, so a step of 20000 lacks one sample.
  EXPECT_EQ(gaps.Note(540'000, 100).missing, 1);
}

}  // namespace
}  // namespace tiravo
