// Synchronisation services of the platform layer: events with auto- or
// manual-reset semantics, waiting on several events at once, critical
// sections with try-enter, and high-resolution timers.
//
// Contract: every function may be called from any thread. Events never
// throw after construction; a failed kernel wait is reported as
// WaitResult::kFailed so that callers can turn it into RC_WAIT_FAILED.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <mutex>

namespace tiravo::platform {

enum class ResetMode { kAuto, kManual };

enum class WaitResult { kSignaled, kTimeout, kFailed };

// Wait for ever.
inline constexpr int kInfinite = -1;

// A kernel-style event. An auto-reset event wakes one waiter and clears
// itself as that waiter returns; a manual-reset event stays set until Reset.
// Setting an event that is already set changes nothing.
class Event {
 public:
  explicit Event(ResetMode mode = ResetMode::kAuto);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Tests the state without waiting and without consuming it. For a
  // manual-reset event this is one atomic load, cheap enough for a loop
  // that runs once per datagram.
  bool IsSet() const;
  // Waits up to timeoutMs (kInfinite: for ever). An auto-reset event is
  // consumed by the wait that returns kSignaled.
  WaitResult Wait(int timeoutMs);

  ResetMode mode() const { return mode_; }
#ifdef _WIN32
  using NativeHandle = void*;  // the kernel event's HANDLE
#else
  using NativeHandle = int;  // the eventfd
#endif
  // For other platform backends only (e.g. waiting on a socket and an event).
  NativeHandle native_handle() const { return fd_; }

  // Consumes an auto-reset event if it is set; true when this call got it.
  // A manual-reset event is only tested.
  bool TryAcquire();

  // How often Set has been called since construction, also on an event
  // that was set already: the number of answers a reply event was given,
  // which its state alone cannot tell once two came before a wait.
  std::uint64_t SetCount() const { return sets_.load(std::memory_order_acquire); }

 private:
  NativeHandle fd_;
  ResetMode mode_;
  // Manual-reset events mirror their state here; Set and Reset keep the
  // mirror and the kernel object in step under `switching_`.
  std::atomic<bool> manualSet_{false};
  std::mutex switching_;
  // Counted before the kernel object is signalled, so that a waiter woken
  // by the signal always finds the count that goes with it.
  std::atomic<std::uint64_t> sets_{0};
};

// Waits until any of the events is set. Returns the index of the first set
// event in list order (an auto-reset one is consumed), -1 on time-out and -2
// when the kernel wait failed.
int WaitForAny(std::initializer_list<Event*> events, int timeoutMs);

inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;

// A recursive lock with try-enter and a bounded enter; usable with
// std::lock_guard and std::unique_lock.
class CriticalSection {
 public:
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool try_lock() { return mutex_.try_lock(); }
  // Tries for up to `limit`, re-trying after short pauses. (A timed mutex
  // would block more precisely, but thread checkers cannot follow its
  // timed enter, and this is only used where a holder may never let go.)
  bool try_lock_for(std::chrono::microseconds limit);
  // Enters against holders that keep the lock only for a short copy: tries
  // in a spin of a few microseconds before it sleeps in the kernel. A
  // sleeping enter costs both sides a system call and a wake-up, far more
  // than the copy it waits for.
  void LockSpinningFirst();

 private:
  std::recursive_mutex mutex_;
};

// A monotonic stopwatch with sub-microsecond resolution.
class HighResTimer {
 public:
  HighResTimer() { Restart(); }
  void Restart() { start_ = Clock::now(); }
  double ElapsedSeconds() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
  }
  std::int64_t ElapsedMicroseconds() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_;
};

}  // namespace tiravo::platform
