// The loop of every thread that hands data produced on another thread to a
// caller's callback or to a drawing: wait for the producer's signal or the
// disconnect signal; on the producer's signal take the data's lock and run
// the work while holding it.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "log/api_logger.h"
#include "platform/sync.h"
#include "state/library_state.h"

namespace tiravo {

// kTry: a wake-up that finds the lock taken is dropped (the producer signals
// again after its next record). kWait: the thread waits for the lock, for
// data that is held only for a copy and not signalled again.
enum class LockTaking { kTry, kWait };

// Runs until the connection ends, with the thread's "Start" and "End"
// lines. It ends also when its connection ended while the work ran on this
// thread (a callback that disconnected): the signal may be cleared by then.
template <class Work>
void RunDeliveryThread(std::string_view threadName, platform::Event& dataSignal,
                       platform::CriticalSection& dataLock, Work work,
                       LockTaking taking = LockTaking::kTry) {
  // A kernel wait that failed is tried again after this pause, not in a spin.
  constexpr auto kFailedWaitPause = std::chrono::milliseconds(1);
  LogThreadLine(std::string("Start ") + std::string(threadName));
  platform::Event& disconnect = State().disconnectEvent;
  const std::uint64_t generation = State().connectionGeneration;
  while (State().connectionGeneration == generation) {
    // The disconnect signal first: the wait reports the first set event of
    // the list, so a busy stream can never hold the thread past a disconnect.
    const int woken = platform::WaitForAny({&disconnect, &dataSignal}, platform::kInfinite);
    if (woken == 0) break;
    if (woken != 1) {
      std::this_thread::sleep_for(kFailedWaitPause);
      continue;
    }
    std::unique_lock guard(dataLock, std::defer_lock);
    if (taking == LockTaking::kWait) {
      guard.lock();
    } else if (!guard.try_lock()) {
      continue;
    }
    work();
  }
  LogThreadLine(std::string("End ") + std::string(threadName));
}

}  // namespace tiravo
