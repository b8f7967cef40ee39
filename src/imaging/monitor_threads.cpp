#include "imaging/monitor_threads.h"

#include <mutex>

namespace tiravo {

void StartMonitorThread(ImageDrawingWindow& window, ThreadId id, const char* threadName,
                        void (*procedure)()) {
  LibraryState& state = State();
  std::unique_lock guard(state.connectionLock, std::try_to_lock);
  if (!guard.owns_lock() || state.connected != 1 || state.disconnectEvent.IsSet()) {
    window.clearOpen();
    return;
  }
  state.thread(id).Start(threadName, procedure);
}

}  // namespace tiravo
