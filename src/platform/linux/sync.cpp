// Events on Linux: one eventfd each. The counter is non-zero while the event
// is set; an auto-reset waiter consumes it with a non-blocking read, so two
// waiters woken together cannot both take one signal.
#include "platform/sync.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/sync_backend.h"

namespace tiravo::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, rounded up so that the last part
// of a millisecond is slept, not spun through; -1 when waiting for ever.
int RemainingMs(bool infinite, Clock::time_point deadline) {
  if (infinite) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

Event::Event(ResetMode mode) : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), mode_(mode) {
  if (fd_ < 0) throw std::runtime_error("eventfd failed");
}

Event::~Event() { close(fd_); }

void SignalNative(int fd) {
  // Writing 1 to an already set event only raises the counter: still set.
  std::uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void ClearNative(int fd) {
  std::uint64_t value;
  while (read(fd, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

bool Event::IsSet() const {
  if (mode_ == ResetMode::kManual) return manualSet_.load();
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool Event::TryAcquire() {
  if (mode_ == ResetMode::kManual) return IsSet();
  std::uint64_t value;
  for (;;) {
    if (read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) return true;
    if (errno != EINTR) return false;
  }
}

int WaitForAny(std::initializer_list<Event*> events, int timeoutMs) {
  const bool infinite = timeoutMs < 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : timeoutMs);
  pollfd fds[8];
  const size_t count = events.size();
  if (count == 0 || count > std::size(fds)) return kWaitFailed;
  for (;;) {
    size_t i = 0;
    for (Event* e : events) fds[i++] = pollfd{e->native_handle(), POLLIN, 0};
    int ready = poll(fds, count, RemainingMs(infinite, deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return kWaitFailed;
    }
    if (ready > 0) {
      i = 0;
      for (Event* e : events) {
        if ((fds[i].revents & POLLIN) && e->TryAcquire()) return static_cast<int>(i);
        ++i;
      }
      // Another waiter took the signal first: wait on.
    }
    if (!infinite && Clock::now() >= deadline) return kWaitTimeout;
  }
}

}  // namespace tiravo::platform
