// The parts of the synchronisation services that every platform shares.
#include "platform/sync.h"

#include <thread>

namespace tiravo::platform {

bool CriticalSection::try_lock_for(std::chrono::microseconds limit) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kPause = std::chrono::microseconds(20);
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (mutex_.try_lock()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace tiravo::platform
