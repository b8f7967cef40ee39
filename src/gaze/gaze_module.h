// The gaze module's state, owned by the library object (core/library.h) and
// reached with Module<GazeModule>() (state/module.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "TiravoAPI.h"
#include "gaze/clock_estimator.h"
#include "gaze/data_quality.h"
#include "gaze/dispatch.h"
#include "gaze/fixation_events.h"
#include "gaze/gaze_queues.h"
#include "gaze/head_box_limits.h"
#include "gaze/latest_record.h"
#include "gaze/payload_handlers.h"
#include "gaze/quality_window.h"
#include "gaze/record_queue.h"
#include "gaze/record_taps.h"
#include "gaze/sample_clock.h"
#include "gaze/sample_decoder.h"
#include "gaze/sample_hooks.h"
#include "gaze/sample_stall.h"
#include "gaze/samples.h"
#include "gaze/source_filter.h"
#include "gaze/stream_statistics.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "state/module.h"

namespace tiravo {

struct GazeModule {
  // Registers the threads below (state/thread_registry.h).
  GazeModule();

  // The senders the receive loop listens to; configured at each connect.
  DatagramSourceFilter sourceFilter;
  // The announced sizes of the eye image and scene video payloads.
  PayloadPacketSizes payloadPacketSizes;
  // The head box limits of the last "ET_HDR".
  HeadBoxLimits headBox;

  // The newest decoded, unfiltered sample; written by the receive thread
  // only, guarded by its own lock.
  LatestRecord<RawSampleRecord> decodedSample;
  // The newest published sample that tr_GetSample and tr_GetSample32 poll.
  LatestRecord<GazeSampleStruct> polledSample;
  // Each sample getter's time of the sample it returned last; guarded by
  // polledSample's lock.
  std::int64_t lastPolledSampleTime = 0;
  std::int64_t lastPolledSampleTime32 = 0;
  // The newest sample for the sample callback thread.
  CallbackRecord<GazeSampleStruct> sampleCallbackStore;
  // The receive thread's time of the previous sample.
  ReceiveThreadSampleState receiveSampleState;

  // The fixation-detection parameters given to the server.
  EventDetectionParameters eventDetection;
  // The newest event that tr_GetEvent and tr_GetEvent32 poll.
  PolledEventStore polledEvent;
  // Each event getter's key of the event it returned last; guarded by
  // polledEvent's lock.
  EventKey lastPolledEvent{0, 0, ' '};
  EventKey lastPolledEvent32{0, 0, ' '};
  // The newest event for the event callback thread.
  CallbackRecord<GazeEventStruct> eventCallbackStore;
  // Guards the calibration callback pointer (State().callbacks.calibration)
  // and is held while that callback runs: so its setter never overlaps a
  // call, and the calibration and validation point threads, which both
  // deliver to it, never call it at once.
  platform::CriticalSection calibrationCallbackLock;

  // The queues of every published sample and event (tr_ReadSamples,
  // tr_ReadEvents), and the capacities the caller asked for (0: default).
  RecordQueue<GazeSampleStruct> sampleQueue{kMinDefaultQueueRecords};
  RecordQueue<GazeEventStruct> eventQueue{kMinDefaultQueueRecords};
  std::atomic<int> requestedSampleCapacity{0};
  std::atomic<int> requestedEventCapacity{0};
  // The consumers beside those queues (gaze/record_taps.h).
  RecordTap recordTaps[kTapConsumers];
  // The counts of tr_GetStreamStatistics.
  StreamCounts streamCounts;
  // The receive thread's socket drop total and time stamp gaps; reset at
  // each connect.
  ReceiveThreadTally receiveTally;

  // The newest sample's server time and the moment it was published; its
  // timer runs from the load until the first sample.
  SampleClock sampleClock;
  // The server's clock estimated from the samples; reset at each connect,
  // before the connection's first datagram.
  ClockEstimator serverClock;
  // The samples' data quality over the last window; reset at each connect.
  QualityWindow qualityWindow;
  // The quality window's length (tr_SetDataQualityWindow).
  std::atomic<int> qualityWindowMilliseconds{kDefaultQualityWindowMs};
  // The caller's screen size and viewing distance (tr_SetViewingGeometry).
  ViewingGeometrySetting viewingGeometry;
  // What the stream watch is told about the sample stream.
  SampleStreamState sampleStreamState;

  // The receive loop, started by the connect before its first question.
  platform::WorkerThread dataCollectorThread;
  // Set as the receive loop ends, whichever way; reset by the connect
  // before it starts the loop. After it nothing more is pushed into the
  // record taps: their consumers wait for it at the connection's end.
  platform::Event receiveLoopEnded{platform::ResetMode::kManual};
  // The threads that call the caller's sample, event, calibration and
  // validation functions.
  platform::WorkerThread sampleCallbackThread;
  platform::WorkerThread eventCallbackThread;
  platform::WorkerThread calibrationCallbackThread;
  platform::WorkerThread validationCallbackThread;
};

}  // namespace tiravo
