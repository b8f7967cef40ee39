/*
 * Both entry points run one stop sequence: the connection is marked as ending, the generation
 * advanced and the disconnect event set, then the registered threads that still run are joined in
 * stop order. Only the unload logs each end.
 */
#include "core/connection_threads.h"

#include <string>

#include "log/api_logger.h"
#include "state/library_state.h"
#include "state/thread_registry.h"

namespace tiravo {
namespace {

void JoinAllThreads(bool logEachEnd) {
  LibraryState& state = State();
  ApiLogger& logger = Logger();
  state.connection.BeginEnding();
  ++state.connectionGeneration;
  state.disconnectEvent.Set();
  for (const RegisteredThread& entry : Threads().InStopOrder()) {
    if (!entry.thread->Running()) continue;
    bool ended = entry.thread->Join();
    if (logEachEnd && logger.SelectsCategory(logger.categories().thread)) {
      std::string line = "DEBUG_THREAD: ";
      line += entry.logName;
      line += " terminated: ";
      logger.LogCategoryNumber(logger.categories().thread, line, ended ? 1LL : 0LL);
    }
  }
  // Cleared after the last join; reset earlier, a thread between two waits could miss it.
  state.disconnectEvent.Reset();
}

}  // namespace

void EndAllThreads() { JoinAllThreads(false); }

void TerminateThreads() {
  Logger().LogMask(log_mask::kSteps, "Start TerminateThreads Function");
  JoinAllThreads(true);
}

}  // namespace tiravo
