// The tracking monitor of LYN trackers: a picture of where the eyes sit in
// the camera's view, recomputed from the newest sample at most 24 times a
// second, shown in the "Tracking Monitor" image window, returned by
// tr_GetTrackingMonitor and delivered to a caller's callback.
//
// Threads and locks: the receive thread writes the sample inputs under the
// input lock and wakes the drawing thread. The picture and the drawing state
// are guarded by the monitor's lock, which the drawing thread only tries (a
// busy lock drops that wake-up; the next sample wakes it again) and the
// callback thread and tr_GetTrackingMonitor take. Lock order: the
// monitor's lock, then the input lock, then the window's.
#pragma once

namespace tiravo {

struct TrackingMonitorInputs;

// On the receive thread, for every sample of a LYN tracker: stores the
// inputs and wakes the drawing thread.
void TakeTrackingMonitorInputs(const TrackingMonitorInputs& inputs);

// Thread procedures started by every successful connect; each ends at the
// disconnect signal.
void TrackingMonitorDrawingThread();
void TrackingMonitorCallbackThread();

// Closes the monitor window (at disconnect); its thread then ends.
void CloseTrackingMonitor();

}  // namespace tiravo
