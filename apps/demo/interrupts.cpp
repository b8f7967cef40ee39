/*
 * Takes SIGINT and SIGTERM on one thread that waits at most 100 ms at a time. The first signal is
 * stored under mutex_ and wakes WaitFor; a later one, or the first after LetNextInterruptEnd, ends
 * the process. Between waits the thread runs the abort that AbortOnInterrupt registers under
 * abortMutex_.
 */
#include "interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tiravo::demo {
namespace {

using namespace std::chrono_literals;

// How often the watch thread looks whether an abort is due again.
constexpr std::chrono::milliseconds kWatchTick = 100ms;
constexpr std::chrono::milliseconds kAbortRepeat = 500ms;

sigset_t EndSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  const sigset_t signals = EndSignals();
  // Must come before the thread starts: the new thread inherits this mask, and sigtimedwait needs
  // the signals blocked.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  thread_ = std::thread([this] { Watch(); });
}

InterruptWatch::~InterruptWatch() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Wakes the watch at once; it sees stopping_ before it looks at the signal.
  pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
}

int InterruptWatch::Signal() const {
  const std::lock_guard lock(mutex_);
  return signal_;
}

bool InterruptWatch::WaitFor(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return signalled_.wait_for(lock, limit, [this] { return signal_ != 0; });
}

bool InterruptWatch::LetNextInterruptEnd() {
  const std::lock_guard lock(mutex_);
  // Set and read under one lock, so a signal is either reported by this call or ends the program
  // later.
  endAtNext_ = true;
  return signal_ != 0;
}

void InterruptWatch::Watch() {
  const sigset_t signals = EndSignals();
  const timespec tick{0, std::chrono::nanoseconds(kWatchTick).count()};
  for (;;) {
    // EAGAIN (the tick is over) and EINTR both read as "no signal".
    const int signal = sigtimedwait(&signals, nullptr, &tick);
    {
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      if (signal > 0) {
        if (signal_ != 0 || endAtNext_) {
          lock.unlock();
          EndNow(signal);
        }
        signal_ = signal;
        signalled_.notify_all();
      }
    }
    RunAbortIfDue();
  }
}

void InterruptWatch::RunAbortIfDue() {
  if (!Interrupted()) return;
  // Interrupted() has released mutex_ by now, so the two mutexes are never held together.
  const std::lock_guard lock(abortMutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!abort_ || now < nextAbort_) return;
  nextAbort_ = now + kAbortRepeat;
  abort_();
}

void InterruptWatch::EndNow(int signal) {
  std::fflush(stdout);
  std::fputs("tiravo-demo: interrupted again: quitting at once\n", stderr);
  // The default action, from this thread: it alone unblocks the signal.
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only if raise returns; SIGINT (2) then gives 130.
  _exit(128 + signal);
}

AbortOnInterrupt::AbortOnInterrupt(InterruptWatch& watch, std::function<void()> abort)
    : watch_(watch) {
  const std::lock_guard lock(watch_.abortMutex_);
  watch_.abort_ = std::move(abort);
  // The clock's zero time makes the new abort due at the next look, whenever an earlier one last
  // ran.
  watch_.nextAbort_ = {};
}

AbortOnInterrupt::~AbortOnInterrupt() {
  const std::lock_guard lock(watch_.abortMutex_);
  watch_.abort_ = nullptr;
}

}  // namespace tiravo::demo
