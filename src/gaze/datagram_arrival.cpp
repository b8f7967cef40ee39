#include "gaze/datagram_arrival.h"

#include "platform/steady_clock.h"

namespace tiravo {
namespace {

// Only the receive thread writes and reads it; a handler on another thread
// (a test) sees its own copy.
thread_local std::int64_t arrivalMicroseconds = 0;

}  // namespace

std::int64_t NoteDatagramArrival() {
  arrivalMicroseconds = platform::SteadyMicroseconds();
  return arrivalMicroseconds;
}

std::int64_t DatagramArrivalMicroseconds() {
  return arrivalMicroseconds != 0 ? arrivalMicroseconds : platform::SteadyMicroseconds();
}

}  // namespace tiravo
