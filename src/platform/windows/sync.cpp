// Events on Windows: one kernel event each (CreateEventW), auto- or
// manual-reset as asked. WaitForMultipleObjects wakes for the first set
// event in list order and consumes only that one, as WaitForAny promises.
#include "platform/sync.h"

#include <windows.h>

#include <stdexcept>

#include "platform/sync_backend.h"

namespace tiravo::platform {

Event::Event(ResetMode mode)
    : fd_(CreateEventW(nullptr, mode == ResetMode::kManual, FALSE, nullptr)), mode_(mode) {
  if (fd_ == nullptr) throw std::runtime_error("CreateEventW failed");
}

Event::~Event() { CloseHandle(fd_); }

void SignalNative(HANDLE event) { SetEvent(event); }

void ClearNative(HANDLE event) { ResetEvent(event); }

bool Event::IsSet() const {
  if (mode_ == ResetMode::kManual) return manualSet_.load();
  // A wait would consume an auto-reset event: take it and put it back.
  if (WaitForSingleObject(fd_, 0) != WAIT_OBJECT_0) return false;
  SetEvent(fd_);
  return true;
}

bool Event::TryAcquire() {
  if (mode_ == ResetMode::kManual) return IsSet();
  return WaitForSingleObject(fd_, 0) == WAIT_OBJECT_0;
}

int WaitForAny(std::initializer_list<Event*> events, int timeoutMs) {
  HANDLE handles[8];
  const size_t count = events.size();
  if (count == 0 || count > std::size(handles)) return kWaitFailed;
  size_t i = 0;
  for (Event* e : events) handles[i++] = e->native_handle();
  const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(count), handles, FALSE, timeout);
  if (result == WAIT_TIMEOUT) return kWaitTimeout;
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + count) {
    return static_cast<int>(result - WAIT_OBJECT_0);
  }
  return kWaitFailed;
}

}  // namespace tiravo::platform
