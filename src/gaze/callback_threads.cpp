#include "gaze/callback_threads.h"

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "calibration/calibration_signals.h"
#include "gaze/delivery_thread.h"
#include "gaze/fixation_events.h"
#include "gaze/gaze_module.h"
#include "gaze/latest_record.h"
#include "gaze/samples.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

platform::CriticalSection& CalibrationCallbackLock() {
  return Module<GazeModule>().calibrationCallbackLock;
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

// Point threads wait for their lock instead of dropping a wake-up that
// finds it taken: a point is held under it only for a copy, and a dropped
// wake-up could lose the last point of a run (no later change signals again).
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
