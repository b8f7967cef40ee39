// The threads that show the calibration and the validation targets. Each is
// started by its run when the set-up asks for visualisation, shows its
// window once the first point is due, and sets its done event on every way
// out, which a blocking tr_Calibrate or tr_Validate waits for.
#pragma once

#include "platform/sync.h"
#include "platform/thread.h"

namespace tiravo {

void CalibrationVisualizationThread();
void ValidationVisualizationThread();

// Starts the thread as a thread of the connection (joined when the
// connection ends). When it cannot start (no connection, or the connection
// is being opened or closed at this moment), `done` is set at once.
void StartVisualizationThread(platform::WorkerThread& thread, const char* name, void (*body)(),
                              platform::Event& done);

// Waits without a time limit for a blocking run's end: RC_SUCCESS when
// `done` was set, RC_NOT_CONNECTED when the connection ended first,
// RC_WAIT_FAILED when the wait failed.
int WaitForRunEnd(platform::Event& done);

}  // namespace tiravo
