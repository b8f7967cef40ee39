// Notices a sample stream that has stopped while it should run: the server
// still answers (the connection stands), but no sample has come for a
// while, as when a second program's connect sends the stream-stop commands.
// The receive thread notes each sample and the stream start and stop
// commands note whether samples are due; the stream watch of the
// connection asks the detector what to do, a few times a second.
#pragma once

#include <atomic>
#include <cstdint>

namespace tiravo {

// Silence that counts as a stall: a second, or 20 sample periods at slow
// rates, whichever is longer.
inline constexpr std::int64_t kMinimumStallMs = 1000;
inline constexpr int kStallSamplePeriods = 20;
// While stalled, the streams are started again at most this often.
inline constexpr std::int64_t kStallRestartIntervalMs = 1000;

std::int64_t StallLimitMs(int sampleRate);

// Pure decision logic over a clock the caller gives (milliseconds).
class SampleStallDetector {
 public:
  enum class Action { kNone, kStalled, kRestart, kResumed };

  // `samplesBefore`: the running count (it runs across connections) before
  // this stream could deliver.
  explicit SampleStallDetector(std::uint64_t samplesBefore = 0) : lastCount_(samplesBefore) {}

  // `samples`: running count of samples arrived; `watching`: whether the
  // stream should run now; `busy`: the receive loop is held up (ReceiveHeld),
  // so silence is not the server's.
  Action Update(std::int64_t nowMs, std::uint64_t samples, bool watching, bool busy,
                int sampleRate);
  bool stalled() const { return stalled_; }

 private:
  bool seen_ = false;  // a sample came since the stream was last due
  bool stalled_ = false;
  std::uint64_t lastCount_ = 0;
  std::int64_t lastSampleMs_ = 0;
  std::int64_t lastRestartMs_ = 0;
};

// What the receive thread and the stream commands note for the stream watch.
struct SampleStreamState {
  std::atomic<std::uint64_t> samplesArrived{0};
  std::atomic<std::int64_t> handlingSince{0};
  std::atomic<bool> requested{false};
  std::atomic<bool> trackingPaused{false};
  std::atomic<std::uint64_t> samplesAtConnect{0};
};

// The receive thread, for every sample that decodes.
void NoteSampleArrived();
// The receive thread, around the handling of each datagram: its arrival
// (steady microseconds) when it starts, 0 when it is done.
void NoteHandlingSince(std::int64_t arrivalMicroseconds);
// A datagram's handling that lasts longer than this holds the receive
// loop up (a callback that does not return, a lock held elsewhere).
inline constexpr std::int64_t kReceiveHeldMicroseconds = 100000;
// The stream commands: samples are asked for ("ET_STR" sent) or stopped.
void NoteSampleStreamRequested(bool requested);
// The server's "ET_GST" reply: eye tracking paused (no samples by intent).
void NoteTrackingPaused(bool paused);
// At each connect: no stream requested, tracking not paused, and the
// running count of samples noted as the connection's start.
void ResetSampleStreamState();
std::uint64_t SamplesArrivedAtConnect();

std::uint64_t SamplesArrived();
// True while the receive loop is held up in the handling of a datagram
// (longer than kReceiveHeldMicroseconds, at `nowMicroseconds`): silence
// is then not the server's.
bool ReceiveHeld(std::int64_t nowMicroseconds);
// Samples are due: requested and tracking not paused.
bool SampleStreamDue();

}  // namespace tiravo
