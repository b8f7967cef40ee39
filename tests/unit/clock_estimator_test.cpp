// The clock estimate from synthetic samples: a known offset and drift with
// random delays on the way, bins that a held-up receive loop lifted, and the
// offset record made from a fit and the ping round trips.
#include "gaze/clock_estimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "gaze/server_clock.h"
#include "link/ping_round_trips.h"
#include "platform/steady_clock.h"

namespace tiravo {
namespace {

// Samples every 2 ms of server time for `seconds`, arriving at
// server + offset + rate * server + delay, with exponential delays of mean
// 300 microseconds above a floor of 20.
struct SyntheticStream {
  double offsetMicroseconds = 5'000'000.0;
  double rate = 0.0;  // of the lag per microsecond of server time
  std::int64_t startServerMicroseconds = 1'000'000'000;

  double LagAt(std::int64_t server) const {
    return offsetMicroseconds + rate * static_cast<double>(server - startServerMicroseconds);
  }

  // Calls `add(server, arrival)` for each sample; `extraDelay(server)` adds
  // to the delay.
  template <class Add, class Extra>
  void Run(double seconds, Add add, Extra extraDelay) const {
    std::mt19937_64 random(7);
    std::exponential_distribution<double> delay(1.0 / 300.0);
    const auto count = static_cast<int>(seconds * 500.0);
    for (int i = 0; i < count; ++i) {
      const std::int64_t server = startServerMicroseconds + 2000LL * i;
      const double arrival =
          static_cast<double>(server) + LagAt(server) + 20.0 + delay(random) + extraDelay(server);
      add(server, static_cast<std::int64_t>(std::llround(arrival)));
    }
  }
};

TEST(ClockEstimator, HasNoFitBeforeTheFirstBinEnds) {
  ClockEstimator estimator;
  EXPECT_FALSE(estimator.Fit());
  estimator.AddSample(1'000'000, 6'000'000);
  estimator.AddSample(1'200'000, 6'200'000);
  EXPECT_FALSE(estimator.Fit());
  estimator.AddSample(1'250'000, 6'250'000);  // a quarter second on: the first bin ends
  const auto fit = estimator.Fit();
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->bins, 1);
  EXPECT_DOUBLE_EQ(fit->lagMicroseconds, 5'000'000.0);
  EXPECT_EQ(fit->rate, 0.0);
}

struct DriftCase {
  const char* name;
  double ppm;
};

class ClockEstimatorDrift : public ::testing::TestWithParam<DriftCase> {};

TEST_P(ClockEstimatorDrift, FindsOffsetAndRateThroughTheDelays) {
  SyntheticStream stream;
  stream.rate = GetParam().ppm * 1e-6;
  ClockEstimator estimator;
  std::int64_t lastServer = 0;
  stream.Run(
      12.0,
      [&](std::int64_t server, std::int64_t arrival) {
        estimator.AddSample(server, arrival);
        lastServer = server;
      },
      [](std::int64_t) { return 0.0; });
  const auto fit = estimator.Fit();
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->bins, ClockEstimator::kWindowBins);
  // The minima sit a little above the delay floor of 20 microseconds; delays
  // of 300 microseconds on average are filtered out.
  EXPECT_NEAR(fit->LagAt(lastServer), stream.LagAt(lastServer) + 20.0, 15.0);
  EXPECT_NEAR(fit->rate * 1e6, GetParam().ppm, 1.5);
  EXPECT_LT(fit->residualMicroseconds, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, ClockEstimatorDrift,
                         ::testing::Values(DriftCase{"Steady", 0.0}, DriftCase{"Fast", -50.0},
                                           DriftCase{"Slow", 120.0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ClockEstimator, LeavesOutBinsInWhichEverySampleCameLate) {
  SyntheticStream stream;
  stream.rate = 30e-6;
  ClockEstimator estimator;
  std::int64_t lastServer = 0;
  // The receive loop is held up for three whole bins: 5 ms more on each sample.
  const std::int64_t heldFrom = stream.startServerMicroseconds + 4'000'000;
  stream.Run(
      8.0,
      [&](std::int64_t server, std::int64_t arrival) {
        estimator.AddSample(server, arrival);
        lastServer = server;
      },
      [&](std::int64_t server) {
        return server >= heldFrom && server < heldFrom + 750'000 ? 5000.0 : 0.0;
      });
  const auto fit = estimator.Fit();
  ASSERT_TRUE(fit);
  EXPECT_LE(fit->bins, ClockEstimator::kWindowBins - 3);
  EXPECT_NEAR(fit->LagAt(lastServer), stream.LagAt(lastServer) + 20.0, 15.0);
  EXPECT_NEAR(fit->rate * 1e6, 30.0, 1.5);
}

TEST(ClockEstimator, StartsAnewAfterAReset) {
  ClockEstimator estimator;
  for (std::int64_t t = 0; t <= 500'000; t += 2000) estimator.AddSample(t, t + 100);
  ASSERT_TRUE(estimator.Fit());
  estimator.Reset();
  EXPECT_FALSE(estimator.Fit());
  // A new server whose clock counts from elsewhere.
  for (std::int64_t t = 0; t <= 250'000; t += 2000) estimator.AddSample(t, t + 900);
  const auto fit = estimator.Fit();
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->bins, 1);
  EXPECT_DOUBLE_EQ(fit->lagMicroseconds, 900.0);
}

TEST(ClockOffsetRecord, TakesHalfTheShortestRoundTripAsTheWayHere) {
  ClockFit fit;
  fit.referenceServerMicroseconds = 1'000'000;
  fit.lagMicroseconds = 5'000'100.0;
  fit.rate = -50e-6;  // the server runs 50 millionths fast
  fit.residualMicroseconds = 3.0;
  fit.bins = 20;
  PingRoundTrips trips{180, 60, 10};

  ClockOffsetStruct out{};
  // Asked at the moment of the reference: server time 1 000 000.
  ASSERT_TRUE(ClockOffsetFrom(&fit, trips, 6'000'100, out));
  EXPECT_NEAR(out.offsetMicroseconds, 5'000'100.0 - 30.0, 1e-3);
  EXPECT_DOUBLE_EQ(out.uncertaintyMicroseconds, 30.0 + 2.0 * 3.0);
  EXPECT_NEAR(out.driftPpm, 50.0, 0.01);
  EXPECT_EQ(out.roundTripMicroseconds, 180.0);
  EXPECT_EQ(out.shortestRoundTripMicroseconds, 60.0);
  EXPECT_EQ(out.bins, 20);
  // Ten seconds later the server clock has gained 500 microseconds.
  ASSERT_TRUE(ClockOffsetFrom(&fit, trips, 16'000'100, out));
  EXPECT_NEAR(out.offsetMicroseconds, 5'000'100.0 - 30.0 - 500.0, 0.1);
  EXPECT_NEAR(LocalMomentOf(fit, trips, 11'000'000), 11'000'000.0 + 5'000'100.0 - 500.0 - 30.0,
              1e-3);
}

TEST(ClockOffsetRecord, IsUnknownWithoutAFitOrARoundTrip) {
  ClockFit fit;
  ClockOffsetStruct out{};
  EXPECT_FALSE(ClockOffsetFrom(nullptr, PingRoundTrips{100, 100, 1}, 0, out));
  EXPECT_EQ(out.offsetMicroseconds, -1.0);
  EXPECT_EQ(out.roundTripMicroseconds, 100.0);
  EXPECT_FALSE(ClockOffsetFrom(&fit, PingRoundTrips{}, 0, out));
  EXPECT_EQ(out.uncertaintyMicroseconds, -1.0);
  EXPECT_EQ(out.roundTripMicroseconds, -1.0);
  EXPECT_EQ(out.bins, 0);
}

TEST(PingRoundTrips, PairEachReplyWithTheNewestPingOnceAndKeepTheShortest) {
  ResetPingRoundTrips();
  NotePingReply(platform::SteadyMicroseconds());  // no ping out: nothing to pair with
  EXPECT_EQ(CurrentPingRoundTrips().count, 0);
  EXPECT_EQ(CurrentPingRoundTrips().lastMicroseconds, -1);

  // Replies 10 ms, 2 ms and 6 ms after their pings (arrivals told ahead).
  for (std::int64_t roundTrip : {10'000, 2'000, 6'000}) {
    NotePingSent();
    NotePingReply(platform::SteadyMicroseconds() + roundTrip);
    NotePingReply(platform::SteadyMicroseconds() + 1);  // a duplicate reply: no ping left
  }
  PingRoundTrips trips = CurrentPingRoundTrips();
  EXPECT_EQ(trips.count, 3);
  EXPECT_NEAR(static_cast<double>(trips.lastMicroseconds), 6000.0, 1000.0);
  EXPECT_NEAR(static_cast<double>(trips.shortestMicroseconds), 2000.0, 1000.0);

  // Only the newest few count: the short one falls out of the window.
  for (int i = 0; i < kPingRoundTripsKept; ++i) {
    NotePingSent();
    NotePingReply(platform::SteadyMicroseconds() + 50'000);
  }
  trips = CurrentPingRoundTrips();
  EXPECT_EQ(trips.count, kPingRoundTripsKept);
  EXPECT_GE(trips.shortestMicroseconds, 50'000);
  ResetPingRoundTrips();
  EXPECT_EQ(CurrentPingRoundTrips().shortestMicroseconds, -1);
}

}  // namespace
}  // namespace tiravo
