// The sample clock: the server's time of the newest gaze sample together
// with the moment it was published here, so that the server's time "now"
// can be estimated between two samples.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/sync.h"

namespace tiravo {

// The newest sample's time stamp and the moment it was published, changed
// together so that a reader never pairs one sample's time with another's
// moment. The timer runs from library load until the first sample.
class SampleClock {
 public:
  void Restart(std::int64_t sampleTimestamp);
  // The estimated server time now; false while no sample has arrived.
  bool Now(std::int64_t& microseconds);

 private:
  std::mutex lock_;
  std::int64_t sampleTimestamp_ = 0;  // guarded by lock_
  platform::HighResTimer timer_;      // guarded by lock_
};

// Restarted by the receive thread each time a sample has been published,
// with that sample's time stamp (microseconds, server clock).
void RestartSampleClock(std::int64_t sampleTimestamp);

// The estimated server time now, in microseconds: the newest sample's time
// stamp plus the time elapsed here since it was published. The value is
// written in every case but RC_NOT_CONNECTED:
// - RC_SUCCESS: a sample has arrived since the library was loaded;
// - RC_NO_VALID_DATA: no sample yet, so the value only counts the time since
//   load (it still advances, so a time limit measured with it still ends);
// - RC_NOT_CONNECTED: not connected; `microseconds` is untouched.
// Any thread; never blocks on the receive thread for more than a copy.
int GetCurrentTimestamp(std::int64_t& microseconds);

}  // namespace tiravo
