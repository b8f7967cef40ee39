/*
 * Decides from a running sample count whether a stream that should run has fallen silent, and
 * keeps the atomics behind that decision. The receive thread and the stream commands write the
 * shared state; the detector reads none of it and gets count, time and flags as arguments.
 */
#include "gaze/sample_stall.h"

#include <algorithm>
#include <atomic>

#include "gaze/gaze_module.h"

namespace tiravo {
namespace {

SampleStreamState& StreamState() { return Module<GazeModule>().sampleStreamState; }

}  // namespace

std::int64_t StallLimitMs(int sampleRate) {
  if (sampleRate <= 0) return kMinimumStallMs;
  // At 10 Hz, 20 * 1000 / 10 gives 2000 ms; at 60 Hz the quotient is 333, so the 1000 ms minimum
  // holds.
  return std::max<std::int64_t>(kMinimumStallMs, kStallSamplePeriods * 1000LL / sampleRate);
}

SampleStallDetector::Action SampleStallDetector::Update(std::int64_t nowMs, std::uint64_t samples,
                                                        bool watching, bool busy, int sampleRate) {
  const bool arrived = samples != lastCount_;
  lastCount_ = samples;
  if (!watching) {
    // Nothing is due: a stream that starts later must first deliver again.
    seen_ = false;
    stalled_ = false;
    return Action::kNone;
  }
  if (arrived || busy) {
    // Busy time moves the mark too, so silence is measured from the end of a hold-up and not from
    // the last sample.
    lastSampleMs_ = nowMs;
    if (arrived) seen_ = true;
    if (arrived && stalled_) {
      stalled_ = false;
      return Action::kResumed;
    }
    return Action::kNone;
  }
  // A stream that never delivered has not stalled (it may not stream at all).
  if (!seen_) return Action::kNone;
  if (!stalled_) {
    if (nowMs - lastSampleMs_ <= StallLimitMs(sampleRate)) return Action::kNone;
    stalled_ = true;
    // Starts the restart interval as well, so the first kRestart comes no sooner than a full
    // interval after kStalled.
    lastRestartMs_ = nowMs;
    return Action::kStalled;
  }
  if (nowMs - lastRestartMs_ < kStallRestartIntervalMs) return Action::kNone;
  lastRestartMs_ = nowMs;
  return Action::kRestart;
}

void NoteSampleArrived() { StreamState().samplesArrived.fetch_add(1, std::memory_order_relaxed); }

void NoteHandlingSince(std::int64_t arrivalMicroseconds) {
  StreamState().handlingSince.store(arrivalMicroseconds, std::memory_order_relaxed);
}

void NoteSampleStreamRequested(bool requested) { StreamState().requested = requested; }

void NoteTrackingPaused(bool paused) { StreamState().trackingPaused = paused; }

void ResetSampleStreamState() {
  SampleStreamState& state = StreamState();
  state.requested = false;
  state.trackingPaused = false;
  state.handlingSince = 0;
  // The running count is not zeroed; a detector that starts from this value takes only later
  // samples as arrivals.
  state.samplesAtConnect = state.samplesArrived.load();
}

std::uint64_t SamplesArrivedAtConnect() { return StreamState().samplesAtConnect; }

std::uint64_t SamplesArrived() {
  return StreamState().samplesArrived.load(std::memory_order_relaxed);
}

bool ReceiveHeld(std::int64_t nowMicroseconds) {
  const std::int64_t since = StreamState().handlingSince.load(std::memory_order_relaxed);
  return since != 0 && nowMicroseconds - since > kReceiveHeldMicroseconds;
}

bool SampleStreamDue() {
  const SampleStreamState& state = StreamState();
  return state.requested && !state.trackingPaused;
}

}  // namespace tiravo
