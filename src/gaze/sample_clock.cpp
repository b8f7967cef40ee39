/*
 * Estimates the server's time between samples by adding the time elapsed here to the newest
 * sample's time stamp. Restart and Now share one lock over the stamp and the timer, and the
 * exported call reaches Now through GetCurrentTimestamp after checking the connection and the
 * pointer.
 */
#include "gaze/sample_clock.h"

#include <limits>
#include <mutex>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "gaze/gaze_module.h"
#include "platform/sync.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

SampleClock& Clock() { return Module<GazeModule>().sampleClock; }

}  // namespace

void SampleClock::Restart(std::int64_t sampleTimestamp) {
  std::lock_guard guard(lock_);
  sampleTimestamp_ = sampleTimestamp;
  timer_.Restart();
}

bool SampleClock::Now(std::int64_t& microseconds) {
  std::int64_t timestamp;
  double elapsedSeconds;
  {
    std::lock_guard guard(lock_);
    timestamp = sampleTimestamp_;
    elapsedSeconds = timer_.ElapsedSeconds();
  }
  // A stamp of 5,000,000 with 0.25 s elapsed gives 5,250,000 microseconds.
  const double estimate = static_cast<double>(timestamp) + elapsedSeconds * 1'000'000.0;
  // A time stamp near the int64 limit must not overflow the conversion.
  constexpr double kLimit = 9.2e18;
  microseconds = estimate < kLimit ? static_cast<std::int64_t>(estimate)
                                   : std::numeric_limits<std::int64_t>::max();
  // Before the first Restart the stamp is 0, so this is false although the output was written; it
  // is also false when rounding to double puts the estimate below the stamp.
  return timestamp > 0 && microseconds >= timestamp;
}

void RestartSampleClock(std::int64_t sampleTimestamp) { Clock().Restart(sampleTimestamp); }

int GetCurrentTimestamp(std::int64_t& microseconds) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  return Clock().Now(microseconds) ? RC_SUCCESS : RC_NO_VALID_DATA;
}

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_GetCurrentTimestamp(std::int64_t* timestamp) {
  return GuardedCall({"tr_GetCurrentTimestamp", RC_NO_VALID_DATA}, [&]() -> int {
    if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
    if (timestamp == nullptr) return RC_WRONG_PARAMETER;
    return GetCurrentTimestamp(*timestamp);
  });
}
