/*
 * Queues connection states in a fixed ring and hands them to the caller's function. A post wakes
 * the callback thread, which drains the ring; DeliverConnectionState drains it on its own thread
 * as well. queueLock guards the ring alone and is released before callbackLock is taken, so states
 * can be posted while the function runs.
 */
#include "core/connection_state.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

#include "api/api_guard.h"
#include "core/library.h"
#include "log/api_logger.h"
#include "platform/sync.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

ConnectionStates& States() { return TheLibrary().core.connectionStates; }

// Set while this thread runs the caller's function.
thread_local bool inCallback = false;

bool TakeState(int& state) {
  ConnectionStates& states = States();
  std::lock_guard guard(states.queueLock);
  if (states.count == 0) return false;
  state = states.queue[states.first];
  states.first = (states.first + 1) % kQueuedStates;
  --states.count;
  return true;
}

void DeliverQueued() {
  ConnectionStates& states = States();
  int state = 0;
  while (TakeState(state)) {
    // Held during the call, so that replacing the function from another thread waits until a
    // running call has returned.
    std::lock_guard guard(states.callbackLock);
    if (ConnectionStateCallback callback = states.callback.load()) {
      inCallback = true;
      callback(state);
      inCallback = false;
    }
  }
}

}  // namespace

// Drops states left from an earlier connection; the caller's function stays set.
void ResetConnectionStates() {
  ConnectionStates& states = States();
  std::lock_guard guard(states.queueLock);
  states.first = 0;
  states.count = 0;
}

// Needs no callback thread, so a state can still go out after that thread has ended.
void DeliverConnectionState(int state) {
  PostConnectionState(state);
  DeliverQueued();
}

void PostConnectionState(int state) {
  ConnectionStates& states = States();
  // Without a function nothing is queued, so one set later does not receive older states.
  if (states.callback.load() == nullptr) return;
  {
    std::lock_guard guard(states.queueLock);
    // A full ring gives up its oldest state for the new one: were the size 4 and first 1, first
    // becomes 2, count 3, and the new state goes to slot (2 + 3) % 4 = 1.
    if (states.count == kQueuedStates) {
      states.first = (states.first + 1) % kQueuedStates;
      --states.count;
    }
    states.queue[(states.first + states.count) % kQueuedStates] = state;
    ++states.count;
  }
  states.queued.Set();
}

void ConnectionStateCallbackThread() {
  LogThreadLine("Start ConnectionStateCallbackThread");
  ConnectionStates& states = States();
  platform::Event& disconnect = State().disconnectEvent;
  for (;;) {
    const int woken = platform::WaitForAny({&states.queued, &disconnect}, platform::kInfinite);
    // What was queued before the connection ended still goes out.
    DeliverQueued();
    if (woken != 0) break;
  }
  LogThreadLine("End ConnectionStateCallbackThread");
}

void SetConnectionStateCallback(ConnectionStateCallback callback) {
  ConnectionStates& states = States();
  // From inside the function itself the lock is this thread's already.
  if (inCallback) {
    states.callback = callback;
    return;
  }
  std::lock_guard guard(states.callbackLock);
  states.callback = callback;
}

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT void TR_API tr_SetConnectionStateCallback(ConnectionStateCallback callback) {
  GuardedCall({"tr_SetConnectionStateCallback", 0}, [&] { SetConnectionStateCallback(callback); });
}
