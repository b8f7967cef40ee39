// Round trips of the interval check's pings ("ET_PNG" twice a second): the
// check notes when it sends one, the ping handler when the reply arrived.
// The shortest round trip of the last few bounds how long a datagram takes
// from the server to this computer, which the server clock estimate needs.
//
// A reply is paired with the newest ping not yet answered; a second reply
// to the same ping counts no more. All functions may be called from any
// thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace tiravo {

// Round trips kept for the shortest one: 16 pings, 8 seconds.
inline constexpr int kPingRoundTripsKept = 16;

struct PingRoundTrips {
  std::int64_t lastMicroseconds = -1;      // -1 before the first reply
  std::int64_t shortestMicroseconds = -1;  // of the kept ones; -1 none
  int count = 0;                           // replies kept
};

// `pendingSentMicroseconds` while no ping waits for its reply.
inline constexpr std::int64_t kNoPing = 0;

// The round trips kept (a member of the link module).
struct RoundTripLog {
  // When the ping not yet answered went out; kNoPing when none waits.
  std::atomic<std::int64_t> pendingSentMicroseconds{kNoPing};
  std::mutex lock;
  // The ring of the last round trips, guarded by `lock`, as are `count`,
  // `next` and `last`.
  std::array<std::int64_t, kPingRoundTripsKept> kept{};
  int count = 0;
  int next = 0;
  std::int64_t last = -1;
};

// Forgets every round trip (at the start of a connection).
void ResetPingRoundTrips();
// Right before a ping goes out.
void NotePingSent();
// For a ping reply that arrived at `arrivalMicroseconds` of the steady clock.
void NotePingReply(std::int64_t arrivalMicroseconds);

PingRoundTrips CurrentPingRoundTrips();

}  // namespace tiravo
