/*
 * Starts a monitor window's thread if the connection lock is free at once and the library is
 * connected, and otherwise takes back the window's `open`.
 */
#include "imaging/monitor_threads.h"

#include <mutex>

namespace tiravo {

void StartMonitorThread(ImageDrawingWindow& window, ThreadId id, const char* name,
                        void (*procedure)()) {
  LibraryState& state = State();
  std::unique_lock guard(state.connectionLock, std::try_to_lock);
  if (!guard.owns_lock() || state.connected != 1 || state.disconnectEvent.IsSet()) {
    window.clearOpen();
    return;
  }
  // `guard` is still held, so the start happens under the same lock as the checks.
  state.thread(id).Start(name, procedure);
}

}  // namespace tiravo
