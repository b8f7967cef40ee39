// The accuracy monitor: the accuracy picture drawn at the end of every
// validation (the validation points and the gaze measured at them), shown
// on request in the "Accuracy Monitor" image window and handed to callers.
//
// The picture has a lock of its own: it is drawn on the receive thread and
// read by callers and by the monitor window's thread, which each take their
// own copy. The window shows the picture as it was when it opened.
#pragma once

namespace tiravo {

// Draws the picture from the validation grid's points and results, the
// tracked eye and the calibration set-up (on the receive thread).
void DrawAccuracyMonitor();

// Starts the monitor window's thread unless the window is open; RC_SUCCESS
// either way. Needs a connection (nothing starts without one).
int StartAccuracyMonitor();

// Closes the monitor window (at disconnect); its thread then ends.
void CloseAccuracyMonitor();

}  // namespace tiravo
