#include "interrupts.h"

#include <signal.h>

#include <ctime>

namespace tiravo::demo {
namespace {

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
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

bool InterruptWatch::WaitFor(std::chrono::milliseconds limit) {
  const sigset_t signals = EndSignals();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  const timespec wait{static_cast<std::time_t>(seconds.count()),
                      static_cast<long>((limit - seconds).count()) * 1'000'000L};
  // EINTR and EAGAIN (the time is up) both read as "no signal".
  return sigtimedwait(&signals, nullptr, &wait) > 0;
}

bool InterruptWatch::LetNextInterruptEnd() {
  const bool pending = WaitFor(std::chrono::milliseconds(0));
  const sigset_t signals = EndSignals();
  // Only this thread unblocks them, so the kernel delivers the next one here.
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  return pending;
}

}  // namespace tiravo::demo
