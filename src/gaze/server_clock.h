// The server's clock on this computer: the clock estimate of the connection
// (clock_estimator.h) fed with every published sample, combined with the
// ping round trips into tr_GetClockOffset and tr_ServerTimeToLocal.
#pragma once

#include <cstdint>
#include <optional>

#include "TiravoAPI.h"
#include "gaze/clock_estimator.h"
#include "link/ping_round_trips.h"

namespace tiravo {

// Receive thread: the sample with this server time stamp was published; its
// arrival is the datagram's (datagram_arrival.h).
void NoteSampleForClock(std::int64_t serverMicroseconds);
// At the start of a connection, before its first datagram.
void ResetServerClock();

// The offset record from a fit and the round trips; false when either is
// missing (the record then holds what is known, -1.0 elsewhere).
// `localNowMicroseconds` is the moment the offset is wanted for.
bool ClockOffsetFrom(const ClockFit* fit, const PingRoundTrips& trips,
                     std::int64_t localNowMicroseconds, ClockOffsetStruct& out);

// The moment on the steady clock of a server time stamp; `trips` must hold
// a shortest round trip.
double LocalMomentOf(const ClockFit& fit, const PingRoundTrips& trips,
                     std::int64_t serverMicroseconds);

// The inverse of LocalMomentOf: the server time of a moment on the steady
// clock, on the same line.
double ServerMomentOf(const ClockFit& fit, const PingRoundTrips& trips,
                      std::int64_t localMicroseconds);

// ServerMomentOf by the connection's estimate, rounded; nothing while no
// estimate exists (as tr_ServerTimeToLocal's RC_NO_VALID_DATA). Any thread.
std::optional<std::int64_t> ServerTimeOfLocalMoment(std::int64_t localMicroseconds);

}  // namespace tiravo
