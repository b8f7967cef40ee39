// When the datagram that the receive loop handles now arrived on this
// computer's steady clock: taken right after it was read, before anything
// else works on it, so that the time the handlers spend does not count.
// Receive thread only.
#pragma once

#include <cstdint>

namespace tiravo {

// Reads the steady clock for the datagram just received; returns the
// arrival, microseconds of the steady clock.
std::int64_t NoteDatagramArrival();

// The arrival, microseconds of the steady clock, of the datagram being
// handled; the time of the call when none was noted (a handler called
// outside the receive loop).
std::int64_t DatagramArrivalMicroseconds();

}  // namespace tiravo
