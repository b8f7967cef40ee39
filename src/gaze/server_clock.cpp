/*
 * Relates server time stamps to this computer's steady clock. Each published sample gives the
 * estimator a pair of server time and arrival time, and the fitted line through them yields the
 * lag between the clocks. That lag still contains the datagram's travel, so half the shortest ping
 * round trip is taken off. Conversions in both directions use the same line and need both a fit
 * and a measured round trip.
 */
#include "gaze/server_clock.h"

#include <cmath>
#include <optional>

#include "api/api_guard.h"
#include "api/extension_records.h"
#include "gaze/datagram_arrival.h"
#include "gaze/gaze_module.h"
#include "platform/steady_clock.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

ClockEstimator& Estimator() { return Module<GazeModule>().serverClock; }

// The uncertainty counts twice the scatter of the bin minima around their
// line on top of the half round trip.
constexpr double kScatterCoverage = 2.0;

// Takes the travel time as equal in both directions: a shortest round trip of 400 gives 200.
// Callers first rule out a negative value, which means that no round trip is known.
double OneWayMicroseconds(const PingRoundTrips& trips) {
  return static_cast<double>(trips.shortestMicroseconds) / 2.0;
}

}  // namespace

void NoteSampleForClock(std::int64_t serverMicroseconds) {
  Estimator().AddSample(serverMicroseconds, DatagramArrivalMicroseconds());
}

// Lag and round trips are combined in each result, so both must come from the same connection.
void ResetServerClock() {
  Estimator().Reset();
  ResetPingRoundTrips();
}

bool ClockOffsetFrom(const ClockFit* fit, const PingRoundTrips& trips,
                     std::int64_t localNowMicroseconds, ClockOffsetStruct& out) {
  // The round trips and the -1.0 defaults are written before the test below, so a caller without a
  // fit still gets the ping figures.
  out.roundTripMicroseconds = static_cast<double>(trips.lastMicroseconds);
  out.shortestRoundTripMicroseconds = static_cast<double>(trips.shortestMicroseconds);
  out.offsetMicroseconds = -1.0;
  out.uncertaintyMicroseconds = -1.0;
  out.driftPpm = -1.0;
  out.bins = 0;
  if (fit == nullptr || trips.shortestMicroseconds < 0) return false;
  const double oneWay = OneWayMicroseconds(trips);
  // The server time now, near enough for the lag (it changes by millionths).
  const auto serverNow = static_cast<std::int64_t>(
      std::llround(static_cast<double>(localNowMicroseconds) - fit->lagMicroseconds));
  // With a lag of 5000200 and a one-way time of 200 the offset is 5000000, the amount to add to a
  // server time. A residual of 30 makes the uncertainty 200 + 2 * 30 = 260.
  out.offsetMicroseconds = fit->LagAt(serverNow) - oneWay;
  out.uncertaintyMicroseconds = oneWay + kScatterCoverage * fit->residualMicroseconds;
  // local = server * (1 + rate) + c, so the server runs 1 / (1 + rate) as fast.
  out.driftPpm = (1.0 / (1.0 + fit->rate) - 1.0) * 1e6;
  out.bins = fit->bins;
  return true;
}

double LocalMomentOf(const ClockFit& fit, const PingRoundTrips& trips,
                     std::int64_t serverMicroseconds) {
  return static_cast<double>(serverMicroseconds) + fit.LagAt(serverMicroseconds) -
         OneWayMicroseconds(trips);
}

double ServerMomentOf(const ClockFit& fit, const PingRoundTrips& trips,
                      std::int64_t localMicroseconds) {
  // local = s + lag + rate * (s - reference) - oneWay, solved for s.
  const double reference = static_cast<double>(fit.referenceServerMicroseconds);
  // With rate 0, lag 5000200 and a one-way time of 200, local 6000000 gives server 1000000, which
  // LocalMomentOf turns back into 6000000.
  return (static_cast<double>(localMicroseconds) - fit.lagMicroseconds + fit.rate * reference +
          OneWayMicroseconds(trips)) /
         (1.0 + fit.rate);
}

std::optional<std::int64_t> ServerTimeOfLocalMoment(std::int64_t localMicroseconds) {
  const std::optional<ClockFit> fit = Estimator().Fit();
  const PingRoundTrips trips = CurrentPingRoundTrips();
  if (!fit || trips.shortestMicroseconds < 0) return std::nullopt;
  const double server = ServerMomentOf(*fit, trips, localMicroseconds);
  // The bound lies just below the largest 64-bit integer, about 9.22e18, so the rounding that
  // follows cannot overflow.
  if (!std::isfinite(server) || std::fabs(server) > 9.2e18) return std::nullopt;
  return std::llround(server);
}

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_GetClockOffset(ClockOffsetStruct* clock) {
  return GuardedCall({"tr_GetClockOffset", RC_NO_VALID_DATA}, [&]() -> int {
    if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
    if (!HasRoomFor(clock)) return RC_WRONG_PARAMETER;
    const std::optional<ClockFit> fit = Estimator().Fit();
    ClockOffsetStruct offset{};
    const bool known = ClockOffsetFrom(fit ? &*fit : nullptr, CurrentPingRoundTrips(),
                                       platform::SteadyMicroseconds(), offset);
    // Filled even when the offset is unknown: the caller then gets RC_NO_VALID_DATA together with
    // whatever round trips were measured.
    FillRecord(clock, offset);
    return known ? RC_SUCCESS : RC_NO_VALID_DATA;
  });
}

extern "C" TR_EXPORT int TR_API tr_ServerTimeToLocal(std::int64_t serverTimestamp,
                                                     std::int64_t* localMicroseconds) {
  return GuardedCall({"tr_ServerTimeToLocal", RC_NO_VALID_DATA}, [&]() -> int {
    if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
    if (localMicroseconds == nullptr) return RC_WRONG_PARAMETER;
    const std::optional<ClockFit> fit = Estimator().Fit();
    const PingRoundTrips trips = CurrentPingRoundTrips();
    if (!fit || trips.shortestMicroseconds < 0) return RC_NO_VALID_DATA;
    const double local = LocalMomentOf(*fit, trips, serverTimestamp);
    // A time stamp far outside the clock's range has no local moment.
    if (!std::isfinite(local) || std::fabs(local) > 9.2e18) return RC_WRONG_PARAMETER;
    *localMicroseconds = std::llround(local);
    return RC_SUCCESS;
  });
}
