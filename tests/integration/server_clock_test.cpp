// The server's clock on this computer against a simulator whose clock is off
// by seconds and drifts: the reported offset stays close to the truth, its
// uncertainty covers the error, and server time stamps convert to moments
// of the steady clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "gaze_fixture.h"

namespace tiravo::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kServerClockOffset = std::chrono::microseconds(-7'345'678);
constexpr double kServerDriftPpm = 50.0;

std::int64_t SteadyMicroseconds(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

class ServerClock : public SimulatorTest {
 protected:
  void ConnectSkewed() {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.clockSkew = {kServerClockOffset, kServerDriftPpm};
    StartSimulator(config);
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  // The offset that the simulator's clock truly has at `time`:
  // steady time = server time + offset.
  double TrueOffsetAt(Clock::time_point time) {
    return static_cast<double>(SteadyMicroseconds(time) - simulator().serverTimeAt(time));
  }

  static ClockOffsetStruct NewRecord() {
    ClockOffsetStruct record{};
    record.size = sizeof record;
    return record;
  }
};

// The estimate's error bounds hold on a machine that keeps loopback's
// timing, so these run in the timing set, alone and unsanitized.
class ServerClockTiming : public ServerClock {};

TEST_F(ServerClockTiming, OffsetStaysWithinHalfAMillisecondOfTheDriftingTruthAndTheUncertaintyCoversIt) {
  ConnectSkewed();
  ClockOffsetStruct clock = NewRecord();
  ASSERT_TRUE(Eventually([&] { return tr_GetClockOffset(&clock) == RC_SUCCESS; }, 5s));

  // Eight seconds: the server clock drifts by 400 microseconds meanwhile.
  int readings = 0;
  const auto end = Clock::now() + 8s;
  while (Clock::now() < end) {
    std::this_thread::sleep_for(200ms);
    const auto before = Clock::now();
    ASSERT_EQ(tr_GetClockOffset(&clock), RC_SUCCESS);
    const auto after = Clock::now();
    const double truth = TrueOffsetAt(before + (after - before) / 2);
    const double error = std::fabs(clock.offsetMicroseconds - truth);
    EXPECT_LT(error, 500.0) << "reading " << readings;
    EXPECT_LE(error, clock.uncertaintyMicroseconds) << "reading " << readings;
    ++readings;
  }
  EXPECT_GT(readings, 20);
  EXPECT_EQ(clock.size, static_cast<int>(sizeof clock));
  EXPECT_GT(clock.bins, 20);
  EXPECT_NEAR(clock.driftPpm, kServerDriftPpm, 5.0);
  EXPECT_GT(clock.roundTripMicroseconds, 0.0);
  EXPECT_GT(clock.shortestRoundTripMicroseconds, 0.0);
  EXPECT_LE(clock.shortestRoundTripMicroseconds, clock.roundTripMicroseconds);
}

TEST_F(ServerClockTiming, ServerTimeStampsConvertToTheSteadyMomentsTheyStandFor) {
  ConnectSkewed();
  // Three seconds of samples, so that the drift is known to a few millionths.
  ClockOffsetStruct clock = NewRecord();
  ASSERT_TRUE(
      Eventually([&] { return tr_GetClockOffset(&clock) == RC_SUCCESS && clock.bins >= 12; }, 8s));
  GazeSampleStruct sample{};
  ASSERT_TRUE(Eventually([&] { return tr_GetSample(&sample) == RC_SUCCESS; }));

  std::int64_t local = 0;
  ASSERT_EQ(tr_ServerTimeToLocal(sample.timestamp, &local), RC_SUCCESS);
  const Clock::time_point moment{std::chrono::microseconds(local)};
  EXPECT_NEAR(static_cast<double>(simulator().serverTimeAt(moment)),
              static_cast<double>(sample.timestamp), 500.0);
  // A later time stamp converts to a moment later by the same amount, less
  // the drift: 500 microseconds over these ten seconds, of which three
  // seconds of samples know all but about a fifth.
  std::int64_t later = 0;
  ASSERT_EQ(tr_ServerTimeToLocal(sample.timestamp + 10'000'000, &later), RC_SUCCESS);
  EXPECT_NEAR(static_cast<double>(later - local), 10'000'000.0 / (1.0 + kServerDriftPpm * 1e-6),
              200.0);
}

TEST_F(ServerClock, AnswersOnlyWithAConnectionAndARecordOfTheRightSize) {
  ClockOffsetStruct clock = NewRecord();
  std::int64_t local = 0;
  EXPECT_EQ(tr_GetClockOffset(&clock), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_ServerTimeToLocal(1, &local), RC_NOT_CONNECTED);

  ConnectSkewed();
  EXPECT_EQ(tr_GetClockOffset(nullptr), RC_WRONG_PARAMETER);
  ClockOffsetStruct small = NewRecord();
  small.size = static_cast<int>(sizeof small) - 8;
  small.offsetMicroseconds = 12.0;
  EXPECT_EQ(tr_GetClockOffset(&small), RC_WRONG_PARAMETER);
  EXPECT_EQ(small.offsetMicroseconds, 12.0);  // nothing written
  EXPECT_EQ(tr_ServerTimeToLocal(1, nullptr), RC_WRONG_PARAMETER);
}

class ServerClockWithoutSamples : public ScriptedGazePeer {};

TEST_F(ServerClockWithoutSamples, GivesNoEstimateWhileNoSamplesStream) {
  ConnectScripted();
  ClockOffsetStruct clock{};
  clock.size = sizeof clock;
  // Pings are answered (twice a second), but no samples come.
  ASSERT_TRUE(Eventually(
      [&] {
        tr_GetClockOffset(&clock);
        return clock.roundTripMicroseconds > 0.0;
      },
      3s));
  EXPECT_EQ(tr_GetClockOffset(&clock), RC_NO_VALID_DATA);
  EXPECT_EQ(clock.offsetMicroseconds, -1.0);
  EXPECT_EQ(clock.bins, 0);
  std::int64_t local = 42;
  EXPECT_EQ(tr_ServerTimeToLocal(1'000'000, &local), RC_NO_VALID_DATA);
  EXPECT_EQ(local, 42);
}

}  // namespace
}  // namespace tiravo::test
