/*
 * Lets callers drain the sample and event queues and choose their capacities. The exported
 * functions share two templates that check the arguments before they touch a queue. A requested
 * capacity of 0 stands for the default, and the stored request later tells ApplyQueueDefaults
 * whether it may fit the sample queue to the tracker's rate.
 */
#include "gaze/gaze_queues.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "api/api_guard.h"
#include "gaze/gaze_module.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// Errors are negated to keep them apart from a record count. A null `out` is accepted together
// with count 0.
template <class Record>
int ReadQueue(RecordQueue<Record>& queue, Record* out, int count) {
  if (count < 0 || (out == nullptr && count > 0)) return -RC_WRONG_PARAMETER;
  if (count == 0) return 0;
  return static_cast<int>(queue.Read(out, static_cast<std::size_t>(count)));
}

template <class Record>
int SetCapacity(RecordQueue<Record>& queue, std::atomic<int>& requested, int records,
                int defaultRecords) {
  if (records < 0 || records > kMaxQueueRecords) return RC_WRONG_PARAMETER;
  const int capacity = records == 0 ? defaultRecords : records;
  if (!queue.SetCapacity(static_cast<std::size_t>(capacity))) return RC_WRONG_PARAMETER;
  // Stored only after the queue took the capacity, so a failed call leaves the earlier request
  // standing. The raw value is kept, as 0 must go on meaning "default".
  requested = records;
  return RC_SUCCESS;
}

int CurrentDefaultSampleCapacity() {
  return DefaultSampleQueueCapacity(State().tracker.sampleRate);
}

}  // namespace

RecordQueue<GazeSampleStruct>& SampleQueue() { return Module<GazeModule>().sampleQueue; }

RecordQueue<GazeEventStruct>& EventQueue() { return Module<GazeModule>().eventQueue; }

int DefaultSampleQueueCapacity(int sampleRate) {
  // Multiplied in 64 bits so that a large rate cannot overflow before the clamp. 60 Hz gives 240,
  // raised to 4096; 2000 Hz gives 8000.
  const long long records = static_cast<long long>(sampleRate) * kDefaultSampleQueueSeconds;
  return static_cast<int>(
      std::clamp<long long>(records, kMinDefaultQueueRecords, kMaxQueueRecords));
}

void ApplyQueueDefaults(int sampleRate) {
  // Only the sample queue is handled here: the event queue's default does not depend on the rate.
  if (Module<GazeModule>().requestedSampleCapacity != 0) return;
  const auto capacity = static_cast<std::size_t>(DefaultSampleQueueCapacity(sampleRate));
  // A queue that cannot grow keeps its capacity.
  if (SampleQueue().Snapshot().capacity != capacity) SampleQueue().SetCapacity(capacity);
}

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_ReadSamples(GazeSampleStruct* samples, int count) {
  return GuardedCall({"tr_ReadSamples", -RC_WRONG_PARAMETER},
                     [&] { return ReadQueue(SampleQueue(), samples, count); });
}

extern "C" TR_EXPORT int TR_API tr_ReadEvents(GazeEventStruct* events, int count) {
  return GuardedCall({"tr_ReadEvents", -RC_WRONG_PARAMETER},
                     [&] { return ReadQueue(EventQueue(), events, count); });
}

extern "C" TR_EXPORT int TR_API tr_SetSampleQueueCapacity(int records) {
  return GuardedCall({"tr_SetSampleQueueCapacity", RC_WRONG_PARAMETER}, [&] {
    return SetCapacity(SampleQueue(), Module<GazeModule>().requestedSampleCapacity, records,
                       CurrentDefaultSampleCapacity());
  });
}

extern "C" TR_EXPORT int TR_API tr_SetEventQueueCapacity(int records) {
  return GuardedCall({"tr_SetEventQueueCapacity", RC_WRONG_PARAMETER}, [&] {
    return SetCapacity(EventQueue(), Module<GazeModule>().requestedEventCapacity, records,
                       kMinDefaultQueueRecords);
  });
}
