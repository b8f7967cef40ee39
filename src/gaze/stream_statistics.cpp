/*
 * Counts what the receive path takes in and drops, and hands the totals to API callers. The Note
 * functions add to shared atomic counts, while the tally holds what the receive thread needs from
 * one datagram to the next. Queue and callback losses are not counted here: their owners keep
 * running totals, and a reset stores those totals so that a later read gives the difference.
 * ResetStreamStatisticsForConnect must run before the receive loop starts, since it replaces the
 * tally without a lock.
 */
#include "gaze/stream_statistics.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "api/api_guard.h"
#include "gaze/fixation_events.h"
#include "gaze/gaze_module.h"
#include "gaze/gaze_queues.h"
#include "gaze/record_taps.h"
#include "gaze/samples.h"
#include "gaze/timestamp_gaps.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

using Count = StreamCounts::Count;

void Add(Count& count, std::int64_t amount = 1) {
  count.fetch_add(amount, std::memory_order_relaxed);
}

std::int64_t Read(const Count& count) { return count.load(std::memory_order_relaxed); }

StreamCounts& Counts() { return Module<GazeModule>().streamCounts; }

ReceiveThreadTally& Tally() { return Module<GazeModule>().receiveTally; }

// Turns a running total into the amount since the last reset: a total of 120 with 100 stored gives
// 20. The clamp gives 0 when the total was read just before a concurrent reset stored a higher
// one.
std::int64_t Since(std::uint64_t total, const Count& before) {
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(total) - Read(before));
}

// Leaves the receive tally alone, since the receive thread may be using it while a caller resets.
// The next socket drop total is still compared with the last one seen, and gaps are still measured
// from the newest sample.
void ResetCounts() {
  StreamCounts& counts = Counts();
  for (Count* count :
       {&counts.datagramsReceived, &counts.foreignDatagrams, &counts.rejectedDatagrams,
        &counts.kernelDrops, &counts.samplesDecoded, &counts.samplesMissing, &counts.samplesLate,
        &counts.samplesDuplicated, &counts.eventsDecoded, &counts.sampleStreamStalls}) {
    count->store(0, std::memory_order_relaxed);
  }
  const auto keep = [](Count& before, std::uint64_t total) {
    before.store(static_cast<std::int64_t>(total), std::memory_order_relaxed);
  };
  keep(counts.sampleOverwritesBefore, SampleQueue().Snapshot().overwritten);
  keep(counts.eventOverwritesBefore, EventQueue().Snapshot().overwritten);
  keep(counts.sampleSkipsBefore, SampleCallbackStore().SkippedDeliveries());
  keep(counts.eventSkipsBefore, EventCallbackStore().SkippedDeliveries());
}

StreamStatisticsStruct Gather() {
  const StreamCounts& counts = Counts();
  const auto samples = SampleQueue().Snapshot();
  const auto events = EventQueue().Snapshot();
  StreamStatisticsStruct out{};
  out.size = sizeof out;
  out.datagramsReceived = Read(counts.datagramsReceived);
  out.foreignDatagrams = Read(counts.foreignDatagrams);
  out.rejectedDatagrams = Read(counts.rejectedDatagrams);
  out.kernelDrops = Read(counts.kernelDrops);
  out.samplesDecoded = Read(counts.samplesDecoded);
  // A late sample may fill a gap that was counted before a reset.
  out.samplesMissing = std::max<std::int64_t>(0, Read(counts.samplesMissing));
  out.samplesLate = Read(counts.samplesLate);
  out.samplesDuplicated = Read(counts.samplesDuplicated);
  out.eventsDecoded = Read(counts.eventsDecoded);
  out.sampleQueueOverwrites = Since(samples.overwritten, counts.sampleOverwritesBefore);
  out.eventQueueOverwrites = Since(events.overwritten, counts.eventOverwritesBefore);
  out.sampleCallbacksSkipped =
      Since(SampleCallbackStore().SkippedDeliveries(), counts.sampleSkipsBefore);
  out.eventCallbacksSkipped =
      Since(EventCallbackStore().SkippedDeliveries(), counts.eventSkipsBefore);
  out.sampleQueueCapacity = static_cast<int>(samples.capacity);
  out.samplesQueued = static_cast<int>(samples.queued);
  out.eventQueueCapacity = static_cast<int>(events.capacity);
  out.eventsQueued = static_cast<int>(events.queued);
  out.sampleStreamStalls = Read(counts.sampleStreamStalls);
  return out;
}

// The first version of the record, without sampleStreamStalls: the least a
// caller may pass. Between the versions' sizes a field would be cut.
constexpr int kFirstRecordSize = 128;

// A size between 128 and the current record's is refused; a larger one passes, and the copy then
// stops at the end of the current record.
bool IsRecordSize(int size) {
  return size == kFirstRecordSize || size >= static_cast<int>(sizeof(StreamStatisticsStruct));
}

int GetStreamStatistics(StreamStatisticsStruct* statistics) {
  if (statistics == nullptr || !IsRecordSize(statistics->size)) return RC_WRONG_PARAMETER;
  const StreamStatisticsStruct gathered = Gather();
  // With a size of 128 and a 4-byte int, 124 bytes are copied behind the size field, so
  // sampleStreamStalls is not written.
  const int callerSize = statistics->size;
  // Only what the caller's record holds; its size field stays its own.
  std::memcpy(
      reinterpret_cast<char*>(statistics) + sizeof(int),
      reinterpret_cast<const char*>(&gathered) + sizeof(int),
      std::min<std::size_t>(static_cast<std::size_t>(callerSize), sizeof gathered) - sizeof(int));
  return RC_SUCCESS;
}

}  // namespace

void NoteDatagramReceived(std::uint32_t socketDropTotal) {
  StreamCounts& counts = Counts();
  Add(counts.datagramsReceived);
  std::uint32_t& last = Tally().socketDropTotal;
  // The socket's count wraps at 2^32; the difference does not.
  if (socketDropTotal != last) {
    // Unsigned subtraction: going from 4294967294 to 3 adds 5 drops.
    Add(counts.kernelDrops, static_cast<std::uint32_t>(socketDropTotal - last));
    last = socketDropTotal;
  }
}

void NoteForeignDatagram() { Add(Counts().foreignDatagrams); }

void NoteRejectedDatagram() { Add(Counts().rejectedDatagrams); }

bool NoteSamplePublished(const GazeSampleStruct& sample) {
  StreamCounts& counts = Counts();
  // Counted before the time stamp test, so samplesDecoded also includes outputs that are never
  // queued.
  Add(counts.samplesDecoded);
  // What the getters take for "no sample" (the filter's first outputs, as it
  // publishes each sample two samples late) is no sample here either.
  if (sample.timestamp <= 0) return false;
  const TimestampGaps::Step step = Tally().gaps.Note(
      sample.timestamp, State().tracker.sampleRate.load(std::memory_order_relaxed));
  // The amount is -1 for a late sample, which takes back a miss counted earlier: at 500 Hz, stamps
  // 2000 and 6000 count one missing sample, and 4000 arriving afterwards brings the count back to
  // 0.
  if (step.missing != 0) Add(counts.samplesMissing, step.missing);
  if (step.late) Add(counts.samplesLate);
  if (step.duplicate) Add(counts.samplesDuplicated);
  SampleQueue().Push(sample);
  return true;
}

void NoteEventPublished(const GazeEventStruct& event) {
  Add(Counts().eventsDecoded);
  // The getters take an event without a start time for "no event".
  if (event.startTime <= 0) return;
  EventQueue().Push(event);
  TapEvent(event);
}

void NoteSampleStreamStall() { Add(Counts().sampleStreamStalls); }

void RestartGapCount() { Tally().gaps.Restart(); }

void ResetStreamStatisticsForConnect() {
  // With a fresh tally the new socket's drop total is compared with 0, and the first sample starts
  // a new gap measurement.
  Tally() = ReceiveThreadTally{};
  SampleQueue().Clear();
  EventQueue().Clear();
  ResetCounts();
}

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_GetStreamStatistics(StreamStatisticsStruct* statistics) {
  return GuardedCall({"tr_GetStreamStatistics", RC_WRONG_PARAMETER},
                     [&] { return GetStreamStatistics(statistics); });
}

// Sets the counts back without emptying the queues, so samplesQueued and eventsQueued go on
// showing what waits there.
extern "C" TR_EXPORT int TR_API tr_ResetStreamStatistics(void) {
  return GuardedCall({"tr_ResetStreamStatistics", RC_SUCCESS}, [] {
    ResetCounts();
    return RC_SUCCESS;
  });
}
