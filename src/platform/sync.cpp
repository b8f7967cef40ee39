// The parts of the synchronisation services that every platform shares.
#include "platform/sync.h"

#include <thread>

#include "platform/sync_backend.h"

namespace tiravo::platform {

// A manual-reset event keeps its state in the mirror as well, switched with
// the kernel object under one lock, so that IsSet is one atomic load.
void Event::Set() {
  sets_.fetch_add(1, std::memory_order_acq_rel);
  if (mode_ == ResetMode::kManual) {
    std::lock_guard guard(switching_);
    SignalNative(fd_);
    manualSet_.store(true);
    return;
  }
  SignalNative(fd_);
}

void Event::Reset() {
  if (mode_ == ResetMode::kManual) {
    std::lock_guard guard(switching_);
    ClearNative(fd_);
    manualSet_.store(false);
    return;
  }
  ClearNative(fd_);
}

WaitResult Event::Wait(int timeoutMs) {
  int index = WaitForAny({this}, timeoutMs);
  if (index == 0) return WaitResult::kSignaled;
  return index == kWaitTimeout ? WaitResult::kTimeout : WaitResult::kFailed;
}

bool CriticalSection::try_lock_for(std::chrono::microseconds limit) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kPause = std::chrono::microseconds(20);
  // Free, as it nearly always is: no clock read.
  if (mutex_.try_lock()) return true;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    std::this_thread::sleep_for(kPause);
    if (mutex_.try_lock()) return true;
    if (Clock::now() >= deadline) return false;
  }
}

void CriticalSection::LockSpinningFirst() {
  // About 10 µs of pauses on current x86 cores; a holder that is switched
  // out longer than that is waited for in the kernel.
  constexpr int kSpins = 500;
  for (int i = 0; i < kSpins; ++i) {
    if (mutex_.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }
  mutex_.lock();
}

}  // namespace tiravo::platform
