#include "state/connection_thread.h"

#include <mutex>

#include "state/library_state.h"

namespace tiravo {

bool StartConnectionThread(platform::WorkerThread& thread, const char* name, void (*body)()) {
  LibraryState& state = State();
  std::unique_lock guard(state.connectionLock, std::try_to_lock);
  if (!guard.owns_lock() || !state.connection.IsConnected() || state.disconnectEvent.IsSet())
    return false;
  thread.Start(name, body);
  return true;
}

}  // namespace tiravo
