/*
 * Claims a window, turns its stream on and runs it on a thread of its own.
 */
#include "imaging/stream_monitor.h"

#include "state/connection_thread.h"
#include "state/library_state.h"

namespace tiravo {

void OpenStreamMonitor(ImageDrawingWindow& window, std::atomic<int>& streaming,
                       void (*requestStream)(int deviceKind), platform::WorkerThread& thread,
                       const char* threadName, void (*body)()) {
  if (!window.trySetOpen()) return;
  // Must precede the request: RequestSceneVideo sends nothing while the switch is not 1.
  streaming = 1;
  requestStream(State().tracker.deviceKind);
  if (!StartConnectionThread(thread, threadName, body)) window.clearOpen();
}

int RunStreamMonitor(ImageDrawingWindow& window) {
  const int result = window.createAndRun(State().disconnectEvent);
  // Clears the mark that trySetOpen set, so the window can be opened again.
  if (result != 1) window.clearOpen();
  return result;
}

}  // namespace tiravo
