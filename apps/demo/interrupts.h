// Ctrl-C (SIGINT) and SIGTERM for the demo. Both are blocked in every thread
// and taken by a watch thread of their own (sigtimedwait), so no signal
// handler ever runs: the watch thread is an ordinary thread and may call the
// library. The first signal marks the run interrupted and wakes whoever
// waits for it; while a calibration or validation runs it also aborts that
// (AbortOnInterrupt), from the watch thread, since the run's own thread may
// be blocked in the library. The next signal ends the program at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tiravo::demo {

class InterruptWatch {
 public:
  // Blocks both signals in the calling thread and starts the watch thread.
  // Construct it before any other thread starts (the simulator's, the
  // library's): they inherit the mask, so the signals come to the watch.
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The first signal that came (SIGINT, SIGTERM), or 0.
  int Signal() const;
  bool Interrupted() const { return Signal() != 0; }
  // Waits up to `limit` for the first signal; true once one has come.
  bool WaitFor(std::chrono::milliseconds limit);
  // From now on a signal ends the program at once (the default action);
  // true when one had come already.
  bool LetNextInterruptEnd();

 private:
  friend class AbortOnInterrupt;
  void Watch();
  void RunAbortIfDue();
  [[noreturn]] static void EndNow(int signal);

  mutable std::mutex mutex_;
  std::condition_variable signalled_;
  int signal_ = 0;
  bool endAtNext_ = false;
  bool stopping_ = false;

  // Held while the abort runs, so that it never outlives its AbortOnInterrupt.
  std::mutex abortMutex_;
  std::function<void()> abort_;
  std::chrono::steady_clock::time_point nextAbort_{};

  std::thread thread_;
};

// While this lives, an interrupt calls `abort` on the watch thread at once,
// and again every half second until this ends: an abort sent before the
// server has started the calibration it belongs to would be lost. `abort`
// must not wait for the run's thread. Constructed after the interrupt came,
// it aborts too, at the watch thread's next look (within 0.1 s).
class AbortOnInterrupt {
 public:
  AbortOnInterrupt(InterruptWatch& watch, std::function<void()> abort);
  ~AbortOnInterrupt();
  AbortOnInterrupt(const AbortOnInterrupt&) = delete;
  AbortOnInterrupt& operator=(const AbortOnInterrupt&) = delete;

 private:
  InterruptWatch& watch_;
};

}  // namespace tiravo::demo
