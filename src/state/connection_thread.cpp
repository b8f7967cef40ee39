#include "state/connection_thread.h"

#include <mutex>

namespace tiravo {

bool StartConnectionThread(ThreadId id, const char* name, void (*body)()) {
  LibraryState& state = State();
  std::unique_lock guard(state.connectionLock, std::try_to_lock);
  if (!guard.owns_lock() || !state.connection.IsConnected() || state.disconnectEvent.IsSet())
    return false;
  state.thread(id).Start(name, body);
  return true;
}

}  // namespace tiravo
