/*
 * Measures ping round trips by pairing one pending send time with the first reply that claims it.
 * The sender writes an atomic time, the reply swaps it for kNoPing and puts the difference into a
 * ring under the lock, and readers get a snapshot taken under that same lock.
 */
#include "link/ping_round_trips.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "link/link_module.h"
#include "platform/steady_clock.h"

namespace tiravo {
namespace {

RoundTripLog& Log() { return Module<LinkModule>().pingRoundTrips; }

}  // namespace

void ResetPingRoundTrips() {
  RoundTripLog& log = Log();
  log.pendingSentMicroseconds = kNoPing;
  std::lock_guard guard(log.lock);
  log.count = 0;
  log.next = 0;
  log.last = -1;
}

void NotePingSent() { Log().pendingSentMicroseconds = platform::SteadyMicroseconds(); }

void NotePingReply(std::int64_t arrivalMicroseconds) {
  RoundTripLog& log = Log();
  const std::int64_t sent = log.pendingSentMicroseconds.exchange(kNoPing);
  if (sent == kNoPing || arrivalMicroseconds < sent) return;
  const std::int64_t roundTrip = arrivalMicroseconds - sent;
  std::lock_guard guard(log.lock);
  log.kept[log.next] = roundTrip;
  log.next = (log.next + 1) % kPingRoundTripsKept;
  log.count = std::min(log.count + 1, kPingRoundTripsKept);
  log.last = roundTrip;
}

PingRoundTrips CurrentPingRoundTrips() {
  RoundTripLog& log = Log();
  std::lock_guard guard(log.lock);
  PingRoundTrips trips;
  trips.lastMicroseconds = log.last;
  trips.count = log.count;
  if (log.count > 0) {
    // Only the first `count` slots belong to this connection; those behind them are zero or left
    // from before a reset and could win the minimum.
    trips.shortestMicroseconds = *std::min_element(log.kept.begin(), log.kept.begin() + log.count);
  }
  return trips;
}

}  // namespace tiravo
