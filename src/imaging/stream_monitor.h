// What the eye image and scene video monitors share: the show export's
// start of a monitor whose window a stream feeds, and the monitor thread's
// run of that window.
#pragma once

#include <atomic>

#include "imaging/image_drawing_window.h"
#include "platform/thread.h"

namespace tiravo {

// Unless `window` is open already: marks it open, switches the stream on
// (`streaming` to 1, then `requestStream` for the tracker's kind) and
// starts `body` on `thread`. The window waits for the stream's first
// header; a thread that cannot start leaves it closed again.
void OpenStreamMonitor(ImageDrawingWindow& window, std::atomic<int>& streaming,
                       void (*requestStream)(int deviceKind), platform::WorkerThread& thread,
                       const char* threadName, void (*body)());

// On the monitor thread: runs the set-up window until it is closed or the
// connection ends; clears `open` when it ends otherwise than normally.
int RunStreamMonitor(ImageDrawingWindow& window);

}  // namespace tiravo
