// Load and unload of the library. Every module singleton is created here,
// in dependency order, when the library is loaded; function-local statics
// are destroyed in the reverse order of their creation, after the unload
// hook below has ended every thread, so no thread ever sees a destroyed
// object and nothing is killed.
#include "core/library.h"

#include "core/library_state.h"
#include "log/api_logger.h"

namespace tiravo {

ApiLogger& Logger() {
  static ApiLogger logger;
  return logger;
}

LibraryState& State() {
  static LibraryState state;
  return state;
}

void OnProcessAttach() {
  // The logger first: its clock is the time base of every log line.
  Logger();
  State();
}

void OnProcessDetach() { EndAllThreads(); }

namespace {

struct LibraryLifetime {
  LibraryLifetime() { OnProcessAttach(); }
  ~LibraryLifetime() { OnProcessDetach(); }
};

// Constructed when the library is loaded, destroyed when it is unloaded.
const LibraryLifetime lifetime;

}  // namespace
}  // namespace tiravo
