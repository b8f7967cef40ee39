// Counts of the receive path for tr_GetStreamStatistics: what arrived, what
// was dropped where, and how many records the queues and the callbacks
// missed. The receive thread adds to them with relaxed atomic operations
// (no order between the counts is needed); any thread reads or resets them.
#pragma once

#include <atomic>
#include <cstdint>

#include "TiravoAPI.h"
#include "gaze/timestamp_gaps.h"

namespace tiravo {

struct StreamCounts {
  using Count = std::atomic<std::int64_t>;

  Count datagramsReceived{0};
  Count foreignDatagrams{0};
  Count rejectedDatagrams{0};
  Count kernelDrops{0};
  Count samplesDecoded{0};
  Count samplesMissing{0};
  Count samplesLate{0};
  Count samplesDuplicated{0};
  Count eventsDecoded{0};
  Count sampleStreamStalls{0};
  // The running totals of the queues and the callback stores at the last
  // reset: they count from their creation on.
  Count sampleOverwritesBefore{0};
  Count eventOverwritesBefore{0};
  Count sampleSkipsBefore{0};
  Count eventSkipsBefore{0};
};

// The receive thread's own state; set before each connection's receive
// loop starts, touched by no other thread while it runs.
struct ReceiveThreadTally {
  std::uint32_t socketDropTotal = 0;
  TimestampGaps gaps;
};

// The receive thread, per datagram taken from the socket: `socketDropTotal`
// is the socket's running count of datagrams the system dropped.
void NoteDatagramReceived(std::uint32_t socketDropTotal);
void NoteForeignDatagram();
// A datagram without a known word, or a sample or event that did not decode.
void NoteRejectedDatagram();

// The receive thread, per published sample and event: counts them, finds
// the samples missing between time stamps and queues the record. A sample
// gives false when it is no record (the filter's "no sample"); the record
// taps take it (TapSample) only when true, after the trigger byte.
bool NoteSamplePublished(const GazeSampleStruct& sample);
void NoteEventPublished(const GazeEventStruct& event);

// The stream watch: the sample stream stalled while it should run.
void NoteSampleStreamStall();

// The receive thread: the server paused or resumed its stream, so the next
// sample's distance to the last one says nothing about lost samples.
void RestartGapCount();

// Before each connection's receive loop starts: all counts 0, the queues
// emptied and sized for the tracker's rate later (ApplyQueueDefaults).
void ResetStreamStatisticsForConnect();

}  // namespace tiravo
