/*
 * Enters the connection state delivery thread and the stream watch in the thread registry, so that
 * the walk that joins registered threads at a connection's end includes them.
 */
#include "core/core_module.h"

#include "core/connection_state.h"
#include "core/stream_watch.h"
#include "state/thread_registry.h"

namespace tiravo {

CoreModule::CoreModule() {
  ThreadRegistry& threads = Threads();
  threads.Register(
      connectionStateCallbackThread, "ConnectionStateCallback", 220,
      {.rank = 10, .name = "ConnectionStateCallback", .body = ConnectionStateCallbackThread});
  threads.Register(streamWatchThread, "StreamWatch", 230,
                   {.rank = 140, .name = "StreamWatch", .body = StreamWatchThread});
}

}  // namespace tiravo
