#include "gaze/callback_threads.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "calibration/calibration_signals.h"
#include "gaze/fixation_events.h"
#include "gaze/latest_record.h"
#include "gaze/samples.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// A kernel wait that failed is tried again after this pause, not in a spin.
constexpr auto kFailedWaitPause = std::chrono::milliseconds(1);

// Serialises the calibration callback with its setter. Calibration and
// validation points are both delivered to that one function; holding this
// lock while it runs also keeps the two threads from calling it at once.
platform::CriticalSection& CalibrationCallbackLock() {
  static platform::CriticalSection lock;
  return lock;
}

// With the store's lock held: calls the installed function with the newest
// record, unless it has had that record already.
template <class Record, class Callback>
void DeliverNewest(CallbackRecord<Record>& channel, const std::atomic<Callback>& pointer) {
  const Callback callback = pointer.load();
  if (callback == nullptr) return;
  if (channel.deliveredSequence == channel.store.sequence()) return;
  channel.deliveredSequence = channel.store.sequence();
  callback(channel.store.record());
}

// Installs, replaces or (null) removes a sample or event callback under the
// store's lock, so the change never overlaps a running callback.
template <class Record, class Callback>
void SetStoreCallback(CallbackRecord<Record>& channel, std::atomic<Callback>& pointer,
                      Callback callback) {
  std::lock_guard guard(channel.store.lock());
  // A new function starts with the next record, not with one it missed.
  if (callback != nullptr && callback != pointer.load()) {
    channel.deliveredSequence = channel.store.sequence();
  }
  pointer = callback;
  channel.callbackInstalled = callback != nullptr;
}

template <class Record, class Callback>
void RunStoreDeliveryThread(std::string_view threadName, CallbackRecord<Record>& channel,
                            const std::atomic<Callback>& pointer) {
  RunDeliveryThread(threadName, channel.signal, channel.store.lock(),
                    [&] { DeliverNewest(channel, pointer); });
}

void RunPointDeliveryThread(std::string_view threadName, CurrentPointSignal& point) {
  RunDeliveryThread(
      threadName, point.changedEvent(), point.lock(),
      [&] {
        std::lock_guard guard(CalibrationCallbackLock());
        if (CalibrationCallback callback = State().callbacks.calibration.load()) {
          callback(point.Current());
        }
      },
      LockTaking::kWait);
}

}  // namespace

void RunDeliveryThread(std::string_view threadName, platform::Event& dataSignal,
                       platform::CriticalSection& dataLock, const std::function<void()>& deliver,
                       LockTaking taking) {
  LogThreadLine(std::string("Start ") + std::string(threadName));
  platform::Event& disconnect = State().disconnectEvent;
  const std::uint64_t generation = State().connectionGeneration;
  // Ends also when its connection ended while a callback ran on this thread
  // (a callback that disconnected): the signal may be cleared by then.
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
    deliver();
  }
  LogThreadLine(std::string("End ") + std::string(threadName));
}

void SampleCallbackThread() {
  RunStoreDeliveryThread("SampleCallbackThread", SampleCallbackStore(), State().callbacks.sample);
}

void EventCallbackThread() {
  RunStoreDeliveryThread("EventCallbackThread", EventCallbackStore(), State().callbacks.event);
}

void CalibrationCallbackThread() {
  RunPointDeliveryThread("CalibrationCallbackThread", CalibrationPointSignal());
}

void ValidationCallbackThread() {
  RunPointDeliveryThread("ValidationCallbackThread", ValidationPointSignal());
}

void ClearGazeCallbacks() {
  CallbackPointers& callbacks = State().callbacks;
  SetStoreCallback(SampleCallbackStore(), callbacks.sample, SampleCallback{nullptr});
  SetStoreCallback(EventCallbackStore(), callbacks.event, EventCallback{nullptr});
  {
    std::lock_guard guard(CalibrationCallbackLock());
    callbacks.calibration = nullptr;
  }
  callbacks.Clear();
}

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT void TR_API tr_SetSampleCallback(SampleCallback callback) {
  GuardedCall({"tr_SetSampleCallback", 0},
              [&] { SetStoreCallback(SampleCallbackStore(), State().callbacks.sample, callback); });
}

extern "C" TR_EXPORT void TR_API tr_SetEventCallback(EventCallback callback) {
  GuardedCall({"tr_SetEventCallback", 0},
              [&] { SetStoreCallback(EventCallbackStore(), State().callbacks.event, callback); });
}

extern "C" TR_EXPORT void TR_API tr_SetCalibrationCallback(CalibrationCallback callback) {
  GuardedCall({"tr_SetCalibrationCallback", 0}, [&] {
    std::lock_guard guard(CalibrationCallbackLock());
    State().callbacks.calibration = callback;
  });
}
