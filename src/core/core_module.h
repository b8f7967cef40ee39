// The connection lifecycle's own state, owned by the library object
// (core/library.h).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

#include "TiravoAPI.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace tiravo {

// States come a few a minute at most; a full queue drops the oldest.
constexpr std::size_t kQueuedStates = 16;

struct ConnectionStates {
  std::mutex queueLock;
  std::array<int, kQueuedStates> queue{};
  std::size_t first = 0;
  std::size_t count = 0;
  platform::Event queued{platform::ResetMode::kAuto};
  // Held while the function runs, so that a setter that returns knows the
  // old function is not running and will not be called.
  std::mutex callbackLock;
  std::atomic<ConnectionStateCallback> callback{nullptr};
};

struct CoreModule {
  // Registers the threads below (state/thread_registry.h).
  CoreModule();

  // The connection states on their way to the caller's callback.
  ConnectionStates connectionStates;
  // The sample stream's start and stop go out one at a time: the stream
  // watch may start it again while the caller switches it off, and the
  // caller's stop must then be the last word.
  std::mutex sampleStreamCommandLock;
  // The thread that delivers the connection states, and the stream watch;
  // both started by every successful connect.
  platform::WorkerThread connectionStateCallbackThread;
  platform::WorkerThread streamWatchThread;
};

}  // namespace tiravo
