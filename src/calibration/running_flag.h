// A manual-reset "runs now" signal that belongs to one connection. A run
// that its connection outlived (the connection ended, or the server was
// lost, while the run waited for the server) does not count as running: it
// is stopped the next time it is looked at, so no later connection finds it
// still set.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sync.h"
#include "state/library_state.h"

namespace tiravo {

class RunningFlag {
 public:
  void Start() {
    generation_ = State().connectionGeneration.load();
    event_.Set();
  }
  void Stop() { event_.Reset(); }
  // Waits nothing: whether a run of the current connection is going on.
  bool IsRunning() {
    if (!event_.IsSet()) return false;
    if (generation_ == State().connectionGeneration.load()) return true;
    event_.Reset();
    return false;
  }
  // Whether the connection that started the run has ended since.
  bool Outlived() const { return generation_ != State().connectionGeneration.load(); }
  // Set while the flag is: for a thread that waits for a run to start.
  platform::Event& Signal() { return event_; }

 private:
  platform::Event event_{platform::ResetMode::kManual};
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace tiravo
