#include "core/connection_threads.h"

#include <string>

#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

void JoinAllThreads(bool logEachEnd) {
  LibraryState& state = State();
  ApiLogger& logger = Logger();
  state.connection.BeginEnding();
  ++state.connectionGeneration;
  state.disconnectEvent.Set();
  for (size_t i = 0; i < state.threads.size(); ++i) {
    auto id = static_cast<ThreadId>(i);
    if (!state.thread(id).Running()) continue;
    bool ended = state.thread(id).Join();
    if (logEachEnd && logger.SelectsCategory(logger.categories().thread)) {
      std::string line = "DEBUG_THREAD: ";
      line += ThreadLogName(id);
      line += " terminated: ";
      logger.LogCategoryNumber(logger.categories().thread, line, ended ? 1LL : 0LL);
    }
  }
  state.disconnectEvent.Reset();
}

}  // namespace

void EndAllThreads() { JoinAllThreads(false); }

void TerminateThreads() {
  Logger().LogMask(log_mask::kSteps, "Start TerminateThreads Function");
  JoinAllThreads(true);
}

}  // namespace tiravo
