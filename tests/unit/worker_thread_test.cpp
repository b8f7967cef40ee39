// Worker threads of the platform layer: the one case where a thread's own
// object goes on that very thread (a process ended from a library thread,
// whose exit destroys the library's objects there).
#include <gtest/gtest.h>

#include "platform/sync.h"
#include "platform/thread.h"

namespace tiravo::platform {
namespace {

TEST(WorkerThreads, AThreadWhoseObjectIsDestroyedOnItselfIsLetGoNotEnded) {
  // Static: the let-go thread may still be returning from Set when the
  // test ends.
  static Event started{ResetMode::kManual};
  static Event done{ResetMode::kManual};
  // A repeated run (--gtest_repeat) starts from unset events, or the new
  // thread would not wait for Start.
  started.Reset();
  done.Reset();
  auto* thread = new WorkerThread;
  thread->Start("SelfDestroyed", [thread] {
    // Not before Start has stored the thread in its object.
    if (started.Wait(10000) != WaitResult::kSignaled) return;
    // Joining itself would end the process (std::terminate); it is let go.
    delete thread;
    done.Set();
  });
  started.Set();
  EXPECT_EQ(done.Wait(10000), WaitResult::kSignaled);
}

}  // namespace
}  // namespace tiravo::platform
