// Starting the thread that owns a monitor window.
#pragma once

#include "imaging/image_drawing_window.h"
#include "state/library_state.h"

namespace tiravo {

// Starts `procedure` as the window's thread. The caller has set the
// window's `open` (the guard against a second thread); without a
// connection, or while one ends, nothing starts and `open` is cleared
// again. Never waits for the connection lock: a disconnect that holds it
// may be joining the thread this call runs on (a callback).
void StartMonitorThread(ImageDrawingWindow& window, ThreadId id, const char* threadName,
                        void (*procedure)());

}  // namespace tiravo
