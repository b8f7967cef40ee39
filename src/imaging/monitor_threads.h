// Starting the thread that owns a monitor window (accuracy, eye image, ...).
#pragma once

#include "imaging/image_drawing_window.h"
#include "state/library_state.h"

namespace tiravo {

// Starts `procedure` as the window's thread. The caller has set the
// window's `open` already (that is the guard against a second thread); it
// is cleared again, and no thread starts, unless the library is connected.
// Never waits for the connection lock: a disconnect that holds it may be
// joining the thread this call runs on (a callback).
void StartMonitorThread(ImageDrawingWindow& window, ThreadId id, const char* name,
                        void (*procedure)());

}  // namespace tiravo
