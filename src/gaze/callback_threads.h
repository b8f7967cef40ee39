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

namespace tiravo {

// The loop of each delivery thread is RunDeliveryThread (gaze/delivery_thread.h).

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
