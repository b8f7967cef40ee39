/*
 * Runs the stall detector on a fixed tick and carries out the action it returns. The detector
 * decides when to report and when to restart; this thread does the logging, the counting, the
 * posting of states and the sending.
 */
#include "core/stream_watch.h"

#include <cstdint>

#include "core/connection_state.h"
#include "core/device_streams.h"
#include "gaze/sample_stall.h"
#include "gaze/stream_statistics.h"
#include "log/api_logger.h"
#include "platform/steady_clock.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

void RestartStreams() {
  Logger().LogMask(log_mask::kSteps, "starting the streams again");
  RestartDeviceStreams(State().tracker.deviceKind);
}

}  // namespace

void StreamWatchThread() {
  LogThreadLine("Start StreamWatchThread");
  LibraryState& state = State();
  SampleStallDetector detector(SamplesArrivedAtConnect());
  // The wait is both the tick and the way out: a timeout means another check, while the disconnect
  // signal ends the loop without waiting out the period.
  while (state.disconnectEvent.Wait(kStreamWatchPeriodMs) == platform::WaitResult::kTimeout) {
    const std::int64_t nowUs = platform::SteadyMicroseconds();
    switch (detector.Update(nowUs / 1000, SamplesArrived(), SampleStreamDue(), ReceiveHeld(nowUs),
                            state.tracker.sampleRate.load(std::memory_order_relaxed))) {
      case SampleStallDetector::Action::kNone:
        break;
      case SampleStallDetector::Action::kStalled:
        Logger().LogMask(log_mask::kErrors, "sample stream stalled");
        NoteSampleStreamStall();
        PostConnectionState(TR_STREAM_STALLED);
        RestartStreams();
        break;
      // A further attempt within the same stall: the streams are started again, but the stall is
      // neither counted nor posted a second time.
      case SampleStallDetector::Action::kRestart:
        RestartStreams();
        break;
      case SampleStallDetector::Action::kResumed:
        Logger().LogMask(log_mask::kErrors, "sample stream resumed");
        PostConnectionState(TR_STREAM_RESUMED);
        break;
    }
  }
  LogThreadLine("End StreamWatchThread");
}

}  // namespace tiravo
