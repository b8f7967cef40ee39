// Ctrl-C (SIGINT) and SIGTERM for the demo: the first one ends the streaming
// early, and the demo still stops the recording, saves and disconnects; once
// it is winding down, another one ends the program at once.
#pragma once

#include <chrono>

namespace tiravo::demo {

class InterruptWatch {
 public:
  // Blocks both signals in the calling thread. Construct it before any other
  // thread starts (the simulator's, the library's): they inherit the mask,
  // so the signals wait here instead of interrupting one of them.
  InterruptWatch();

  // Waits up to `limit` for one of the signals; true when one came.
  bool WaitFor(std::chrono::milliseconds limit);

  // Takes any pending signal (returns true if there was one) and lets the
  // next one end the program with the default action.
  bool LetNextInterruptEnd();
};

}  // namespace tiravo::demo
