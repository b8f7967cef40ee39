// Callback delivery: one thread per kind of data (samples, fixation events,
// calibration points, validation points) sleeps until its producer signals,
// takes the data's lock without waiting, and calls the caller's function
// with a copy of the newest record while holding that lock. So the caller's
// function never runs on the receive thread, records arrive in order and
// complete, none twice, and a slow callback slows its producer instead of
// building a queue.
//
// No callback installed counts as paused: a flag under the data lock. The
// sample and event producers then do not signal at all; the calibration and
// validation threads wake, find no function under the lock and sleep again.
// A setter changes the function under the same lock, so no callback is
// called once its removal has returned, and a newly installed one gets the
// next record signalled after it was installed.
#pragma once

#include <functional>
#include <string_view>

#include "platform/sync.h"

namespace tiravo {

// The loop every delivery thread runs: wait for new data or the disconnect
// signal; on new data, take the data's lock and run `deliver` while holding
// it. With kTry a wake-up that finds the lock taken is dropped: the producer
// signals again after its next copy. With kWait the thread waits for the
// lock instead, for data whose wake-up must not be lost (a point held under
// its lock only for a copy, where no later change may signal again). Ends at
// the disconnect signal, or when its connection ended while `deliver` ran.
enum class LockTaking { kTry, kWait };
void RunDeliveryThread(std::string_view threadName, platform::Event& dataSignal,
                       platform::CriticalSection& dataLock, const std::function<void()>& deliver,
                       LockTaking taking = LockTaking::kTry);

// Thread procedures, started by every successful connect; each ends at the
// disconnect signal (after a callback it is running returns).
void SampleCallbackThread();
void EventCallbackThread();
void CalibrationCallbackThread();
void ValidationCallbackThread();

// Clears every callback pointer, the sample, event and calibration ones
// under their delivery locks (so it waits for a callback that is running).
// Called at disconnect.
void ClearGazeCallbacks();

}  // namespace tiravo
