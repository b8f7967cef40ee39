// Round trips of the interval check's pings ("ET_PNG" twice a second): the
// check notes when it sends one, the ping handler when the reply arrived.
// The shortest round trip of the last few bounds how long a datagram takes
// from the server to this computer, which the server clock estimate needs.
//
// A reply is paired with the newest ping not yet answered; a second reply
// to the same ping counts no more. All functions may be called from any
// thread.
#pragma once

#include <cstdint>

namespace tiravo {

// Round trips kept for the shortest one: 16 pings, 8 seconds.
inline constexpr int kPingRoundTripsKept = 16;

struct PingRoundTrips {
  std::int64_t lastMicroseconds = -1;      // -1 before the first reply
  std::int64_t shortestMicroseconds = -1;  // of the kept ones; -1 none
  int count = 0;                           // replies kept
};

// Forgets every round trip (at the start of a connection).
void ResetPingRoundTrips();
// Right before a ping goes out.
void NotePingSent();
// For a ping reply that arrived at `arrivalMicroseconds` of the steady clock.
void NotePingReply(std::int64_t arrivalMicroseconds);

PingRoundTrips CurrentPingRoundTrips();

}  // namespace tiravo
