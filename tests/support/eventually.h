// The one bounded poll of the tests: waits for a condition that another
// thread makes true, so that no test hangs when it never does.
#pragma once

#include <chrono>
#include <thread>

namespace tiravo::test {

// Looks at `done` every `every` for at most `limit`; true once it holds.
// The default limit is generous: it only bounds a failing test, and a
// sanitized run on a loaded two-core machine is many times slower.
template <class Condition>
bool Eventually(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10),
                std::chrono::milliseconds every = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

}  // namespace tiravo::test
