// This computer's steady clock in microseconds: the clock that the server's
// time stamps are related to (std::chrono::steady_clock; CLOCK_MONOTONIC on
// Linux, as Python's time.monotonic reads it). One read costs a few tens of
// nanoseconds, cheap enough for every datagram. Any thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace tiravo::platform {

inline std::int64_t SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace tiravo::platform
