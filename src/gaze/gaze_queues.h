// The queues of every published sample and fixation event, which
// tr_ReadSamples and tr_ReadEvents read, and their capacities.
#pragma once

#include "TiravoAPI.h"
#include "gaze/record_queue.h"

namespace tiravo {

// Capacity limits and defaults, in records.
inline constexpr int kMaxQueueRecords = 1 << 21;
inline constexpr int kMinDefaultQueueRecords = 4096;
inline constexpr int kDefaultSampleQueueSeconds = 4;

RecordQueue<GazeSampleStruct>& SampleQueue();
RecordQueue<GazeEventStruct>& EventQueue();

// The sample queue's default capacity for a tracker of `sampleRate` Hz.
int DefaultSampleQueueCapacity(int sampleRate);

// Once a connection knows the tracker's rate, before its streams start: a
// queue without a capacity given by the caller gets its default.
void ApplyQueueDefaults(int sampleRate);

}  // namespace tiravo
