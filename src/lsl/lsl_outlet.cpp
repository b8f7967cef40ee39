#include "lsl/lsl_outlet.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "gaze/gaze_module.h"
#include "gaze/record_taps.h"
#include "gaze/server_clock.h"
#include "gaze/session_facts.h"
#include "link/link_module.h"
#include "link/ping_round_trips.h"
#include "log/api_logger.h"
#include "lsl/lsl_module.h"
#include "lsl/lsl_stream_layout.h"
#include "platform/steady_clock.h"
#include "platform/sync.h"
#include "platform/tcp_sessions.h"
#include "state/library_state.h"
#include "state/stimulus_resolution.h"

namespace tiravo {
namespace {

LslModule& Lsl() { return Module<LslModule>(); }

// The tap holds 16 seconds of samples at the server's rate (no fewer than
// 8192): room for the wait for the clock estimate and for a held-up thread.
constexpr int kHeldSeconds = 16;
constexpr std::size_t kMinimumSampleCapacity = 8192;
constexpr std::size_t kEventCapacity = 4096;
constexpr std::size_t kRemarkCapacity = 4096;
// liblsl keeps up to this many seconds for an inlet that reads slowly.
constexpr std::int32_t kOutletBufferSeconds = 360;
// A wait for records also ends after this, so that the connection's end is
// seen soon.
constexpr std::chrono::milliseconds kWaitLimit{20};
constexpr int kClockWaitMs = 10;
// How long the outlet waits at the connection's end for the receive loop to
// end, so that the samples it handled last go out too.
constexpr int kReceiveLoopEndLimitMs = 1000;
// liblsl drops what a subscriber has not yet been sent when its outlet is
// destroyed, and an inlet drops what it holds once it sees the stream lost:
// the streams end this long after the last push, time enough for both.
constexpr std::chrono::milliseconds kLingerBeforeEnd{200};
constexpr std::size_t kSamplesPerRead = 256;
constexpr std::size_t kEventsPerRead = 64;

// Server time and the steady clock to LSL's clock, as the estimate stands.
struct LslClock {
  ClockFit fit;
  PingRoundTrips trips;
  double steadyToLslMicroseconds = 0.0;

  double FromServer(std::int64_t serverMicroseconds) const {
    return FromSteady(LocalMomentOf(fit, trips, serverMicroseconds));
  }
  double FromSteady(double steadyMicroseconds) const {
    return (steadyMicroseconds + steadyToLslMicroseconds) * 1e-6;
  }
};

std::optional<LslClock> CurrentClock() {
  std::optional<ClockFit> fit = Module<GazeModule>().serverClock.Fit();
  const PingRoundTrips trips = CurrentPingRoundTrips();
  if (!fit || trips.shortestMicroseconds < 0) return std::nullopt;
  return LslClock{*fit, trips, Lsl().counts.steadyToLslMicroseconds.load()};
}

// LSL's clock minus the steady clock, in microseconds: the read of LSL's
// clock between two steady reads, the narrowest of a few tries.
double MeasureSteadyToLsl(const LslFunctions& lsl) {
  double best = 0.0;
  std::int64_t narrowest = INT64_MAX;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::int64_t before = platform::SteadyMicroseconds();
    const double lslSeconds = lsl.localClock();
    const std::int64_t after = platform::SteadyMicroseconds();
    if (after - before < narrowest) {
      narrowest = after - before;
      best = lslSeconds * 1e6 - static_cast<double>(before + after) / 2.0;
    }
  }
  return best;
}

bool ConnectionEnded(std::uint64_t generation) {
  const LibraryState& state = State();
  return state.disconnectEvent.IsSet() || state.connectionGeneration.load() != generation;
}

bool ShouldEnd(std::uint64_t generation) {
  return Lsl().stopRequested.load() || ConnectionEnded(generation);
}

// At the connection's end the receive loop may still be handling its last
// datagrams: the tap takes what it pushes until the loop has ended (it
// ends within a receive wait), then the outlet closes the tap and sends
// everything in it.
void WaitForReceiveLoopEnd() {
  platform::Event& ended = Module<GazeModule>().receiveLoopEnded;
  if (ended.Wait(kReceiveLoopEndLimitMs) == platform::WaitResult::kSignaled) return;
  Logger().LogMask(log_mask::kErrors,
                   "LSL outlet: the receive loop had not ended " +
                       std::to_string(kReceiveLoopEndLimitMs) +
                       " ms after the connection's end; what it handles after now does not go out");
}

// Sends the tapped records; counts what went out and what was lost.
class RecordSender {
 public:
  RecordSender(const LslFunctions& lsl, RecordTap& tap) : lsl_(lsl), tap_(tap) {}

  // Sends what waits in the tap now; returns how many records it took.
  std::size_t SendWaiting(const LslClock& clock) {
    std::size_t taken = 0;
    const std::size_t samples = tap_.ReadSamples(samples_.data(), samples_.size());
    for (std::size_t i = 0; i < samples; ++i) SendSample(samples_[i], clock);
    taken += samples;
    const std::size_t events = tap_.ReadEvents(events_.data(), events_.size());
    for (std::size_t i = 0; i < events; ++i) {
      const GazeEventStruct& event = events_[i];
      SendMarker(MarkerTextOf(event),
                 clock.FromServer(event.endTime == 0 ? event.startTime : event.endTime));
    }
    taken += events;
    remarks_.clear();
    taken += tap_.ReadRemarks(remarks_);
    for (const TappedRemark& remark : remarks_) {
      const double at = remark.origin == RemarkOrigin::kCaller
                            ? clock.FromSteady(static_cast<double>(remark.localMicroseconds))
                            : clock.FromServer(remark.causeTimestamp);
      SendMarker(MarkerTextOf(remark), at);
    }
    return taken;
  }

  // Records that can no longer go out (the connection ended before the
  // clock estimate existed) count as lost.
  void DropWaiting() {
    while (std::size_t samples = tap_.ReadSamples(samples_.data(), samples_.size())) {
      failedSamples_ += static_cast<std::int64_t>(samples);
    }
    while (std::size_t events = tap_.ReadEvents(events_.data(), events_.size())) {
      failedMarkers_ += static_cast<std::int64_t>(events);
    }
    remarks_.clear();
    failedMarkers_ += static_cast<std::int64_t>(tap_.ReadRemarks(remarks_));
  }

  // Publishes the loss counts and logs a rise, at most once a second.
  void UpdateLosses() {
    const RecordTap::Losses losses = tap_.LossesSinceOpen();
    LslOutletCounts& counts = Lsl().counts;
    const std::int64_t samplesLost = static_cast<std::int64_t>(losses.samples) + failedSamples_;
    const std::int64_t markersLost =
        static_cast<std::int64_t>(losses.events + losses.remarks) + failedMarkers_;
    counts.samplesLost = samplesLost;
    counts.markersLost = markersLost;
    if (samplesLost + markersLost == loggedLosses_) return;
    const std::int64_t now = platform::SteadyMicroseconds();
    if (now - lastLossLog_ < 1'000'000 && loggedLosses_ != 0) return;
    lastLossLog_ = now;
    loggedLosses_ = samplesLost + markersLost;
    Logger().LogMask(log_mask::kErrors, "LSL outlet lost " + std::to_string(samplesLost) +
                                            " samples and " + std::to_string(markersLost) +
                                            " markers since its start");
  }

 private:
  void SendSample(const GazeSampleStruct& sample, const LslClock& clock) {
    const GazeChannels channels = GazeChannelsOf(sample);
    if (lsl_.pushSampleDtp(Lsl().gazeOutlet, channels.data(), clock.FromServer(sample.timestamp),
                           1) == 0) {
      ++Lsl().counts.samplesSent;
    } else {
      ++failedSamples_;
    }
  }

  void SendMarker(const std::string& text, double at) {
    const char* channel = text.c_str();
    if (lsl_.pushSampleStrtp(Lsl().markerOutlet, &channel, at, 1) == 0) {
      ++Lsl().counts.markersSent;
    } else {
      ++failedMarkers_;
    }
  }

  const LslFunctions& lsl_;
  RecordTap& tap_;
  std::array<GazeSampleStruct, kSamplesPerRead> samples_{};
  std::array<GazeEventStruct, kEventsPerRead> events_{};
  std::vector<TappedRemark> remarks_;
  std::int64_t failedSamples_ = 0;
  std::int64_t failedMarkers_ = 0;
  std::int64_t loggedLosses_ = 0;
  std::int64_t lastLossLog_ = 0;
};

// The IPv4 port that liblsl serves `outlet`'s data on, from its description;
// 0 when it has none.
std::uint16_t DataPortOf(const LslFunctions& functions, void* outlet) {
  void* info = functions.getInfo(outlet);
  if (info == nullptr) return 0;
  std::uint16_t port = 0;
  if (char* xml = functions.getXml(info)) {
    const std::string text(xml);
    functions.destroyString(xml);
    const std::string tag = "<v4data_port>";
    if (const std::size_t at = text.find(tag); at != std::string::npos) {
      const long value = std::strtol(text.c_str() + at + tag.size(), nullptr, 10);
      if (value > 0 && value <= 65535) port = static_cast<std::uint16_t>(value);
    }
  }
  functions.destroyStreaminfo(info);
  return port;
}

// liblsl 1.16 ends an outlet badly in three ways, all often on a loaded
// machine:
// - It wakes its sending threads (one per subscriber) with a blank sample
//   that a thread may still send: a subscriber receives a sample of zeros
//   that was never taken.
// - That sending thread starts its write on the subscriber's socket while
//   the IO thread closes the same socket: the write finds the socket half
//   closed and the process crashes (a null dereference inside asio).
// - It closes its acceptor, then its subscribers' connections, both on its
//   IO thread. Between the two that thread's work can run out (a streaming
//   connection waits for nothing), and it stops before the connections are
//   closed: they stay open, held by a sending thread that waits for that IO
//   forever, and a subscriber waits for data in place of seeing the stream
//   end.
// So before the outlet is destroyed its sending threads end: the outlet
// shuts its subscribers' connections down (every connected socket of this
// process on the stream's port; never closes them, they are liblsl's), then
// wakes the sending threads with a sample that no shut-down connection can
// carry: each one's write fails and it ends, and once none is left liblsl's
// own blank sample wakes nothing. The connections are shut down once more
// after the end, for a subscriber that connected in between.
void ShutDownConnections(std::uint16_t port) {
  if (port == 0) return;
  if (const int count = platform::ShutDownTcpConnectionsOnPort(port)) {
    Logger().LogMask(log_mask::kSteps, "LSL outlet: " + std::to_string(count) +
                                           " subscriber connections on port " +
                                           std::to_string(port) + " shut down");
  }
}

// Pushes the sample that wakes an outlet's sending threads.
using WakePush = void (*)(const LslFunctions&, void* outlet);

void WakeGazeSenders(const LslFunctions& functions, void* outlet) {
  GazeChannels blank;
  blank.fill(std::nan(""));
  functions.pushSampleDtp(outlet, blank.data(), functions.localClock(), 1);
}

void WakeMarkerSenders(const LslFunctions& functions, void* outlet) {
  const char* blank = "";
  functions.pushSampleStrtp(outlet, &blank, functions.localClock(), 1);
}

// A sending thread ends once liblsl's IO thread has handled its failed
// write; under load that takes a while.
constexpr std::chrono::milliseconds kSendersEndLimit{2000};
constexpr std::chrono::milliseconds kSendersWakeInterval{50};
constexpr std::chrono::milliseconds kSendersPoll{2};

// Ends the sending threads of `outlet` (see above); false when some were
// still there after kSendersEndLimit.
bool EndSendingThreads(const LslFunctions& functions, void* outlet, std::uint16_t port,
                       WakePush wake) {
  if (port == 0) return functions.haveConsumers(outlet) == 0;
  const auto end = std::chrono::steady_clock::now() + kSendersEndLimit;
  auto nextWake = std::chrono::steady_clock::now();
  while (functions.haveConsumers(outlet) != 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return false;
    if (now >= nextWake) {
      ShutDownConnections(port);
      wake(functions, outlet);
      nextWake = now + kSendersWakeInterval;
    }
    std::this_thread::sleep_for(kSendersPoll);
  }
  return true;
}

void EndStream(const LslFunctions& functions, void*& outlet, std::uint16_t& port, WakePush wake) {
  if (outlet != nullptr) {
    if (!EndSendingThreads(functions, outlet, port, wake)) {
      Logger().LogMask(log_mask::kErrors,
                       "LSL outlet: a subscriber's sending thread had not ended " +
                           std::to_string(kSendersEndLimit.count()) +
                           " ms after its connection was shut down; liblsl may crash ending it");
    }
    functions.destroyOutlet(outlet);
  }
  outlet = nullptr;
  ShutDownConnections(port);
  port = 0;
}

void EndStreams() {
  LslModule& lsl = Lsl();
  const LslFunctions& functions = lsl.library.functions();
  EndStream(functions, lsl.gazeOutlet, lsl.gazePort, WakeGazeSenders);
  EndStream(functions, lsl.markerOutlet, lsl.markerPort, WakeMarkerSenders);
}

void OutletThread(std::uint64_t generation) {
  LslModule& lsl = Lsl();
  RecordTap& tap = Tap(TapConsumer::kLslOutlet);
  RecordSender sender(lsl.library.functions(), tap);
  Logger().LogMask(log_mask::kSteps, "Start LslOutlet Thread");
  while (!ShouldEnd(generation)) {
    if (const std::optional<LslClock> clock = CurrentClock()) {
      if (sender.SendWaiting(*clock) == 0) tap.WaitForRecords(kWaitLimit);
    } else {
      State().disconnectEvent.Wait(kClockWaitMs);
    }
    sender.UpdateLosses();
  }
  if (ConnectionEnded(generation)) WaitForReceiveLoopEnd();
  tap.Close();
  if (const std::optional<LslClock> clock = CurrentClock()) {
    while (sender.SendWaiting(*clock) != 0) {
    }
  }
  sender.DropWaiting();
  sender.UpdateLosses();
  std::this_thread::sleep_for(kLingerBeforeEnd);
  EndStreams();
  lsl.counts.running = false;
  Logger().LogMask(log_mask::kSteps,
                   "End LslOutlet Thread: " + std::to_string(lsl.counts.samplesSent.load()) +
                       " samples and " + std::to_string(lsl.counts.markersSent.load()) +
                       " markers sent");
}

StreamSetup SetupFor(const std::string& streamName, const std::string& sourceId,
                     bool serialAnswered) {
  StreamSetup setup;
  setup.streamName = streamName;
  setup.sourceId = sourceId;
  setup.session = GatherSessionFacts(serialAnswered);
  const Resolution resolution = Module<StimulusResolutionStore>().Load();
  if (resolution.IsSet()) {
    setup.resolutionWidth = resolution.width;
    setup.resolutionHeight = resolution.height;
  }
  return setup;
}

int Unavailable(const std::string& why) {
  Logger().LogMask(log_mask::kErrors, "LSL outlet not started: " + why);
  return RC_LSL_NOT_AVAILABLE;
}

// Makes both streams; false (none kept) when liblsl refuses one.
bool MakeStreams(const LslFunctions& functions, const StreamSetup& setup, std::string& failure) {
  LslModule& lsl = Lsl();
  using MakeInfo = void* (*)(const LslFunctions&, const StreamSetup&);
  const std::pair<MakeInfo, void**> streams[] = {{MakeGazeStreamInfo, &lsl.gazeOutlet},
                                                 {MakeMarkerStreamInfo, &lsl.markerOutlet}};
  for (auto [make, outlet] : streams) {
    void* info = make(functions, setup);
    if (info != nullptr) {
      *outlet = functions.createOutlet(info, 0, kOutletBufferSeconds);
      functions.destroyStreaminfo(info);
    }
    if (info == nullptr || *outlet == nullptr) {
      const char* error = functions.lastError();
      failure = std::string("liblsl refused a stream: ") + (error != nullptr ? error : "");
      EndStreams();
      return false;
    }
  }
  lsl.gazePort = DataPortOf(functions, lsl.gazeOutlet);
  lsl.markerPort = DataPortOf(functions, lsl.markerOutlet);
  return true;
}

// Ends the running outlet; the caller holds the control lock.
void StopLocked(LslModule& lsl) {
  lsl.stopRequested = true;
  Tap(TapConsumer::kLslOutlet).Interrupt();
  std::lock_guard threads(State().connectionLock);
  lsl.outletThread.Join();
}

}  // namespace

void StopLslOutlet() {
  LslModule& lsl = Lsl();
  std::lock_guard control(lsl.controlLock);
  StopLocked(lsl);
}

int StartLslOutlet(const std::string& streamName, const std::string& sourceId) {
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  // Before any lock: the answer's wait ends with the connection.
  const bool serialAnswered = AskSerialNumber();

  LslModule& lsl = Lsl();
  std::lock_guard control(lsl.controlLock);
  StopLocked(lsl);
  std::string failure;
  if (!lsl.library.Load(failure)) return Unavailable("liblsl cannot be loaded: " + failure);
  const LslFunctions& functions = lsl.library.functions();
  const StreamSetup setup = SetupFor(streamName, sourceId, serialAnswered);

  std::lock_guard threads(state.connectionLock);
  const std::uint64_t generation = state.connectionGeneration.load();
  if (!state.connection.IsConnected() || state.disconnectEvent.IsSet()) return RC_NOT_CONNECTED;
  if (!MakeStreams(functions, setup, failure)) return Unavailable(failure);
  const std::size_t sampleCapacity = std::max(
      kMinimumSampleCapacity, static_cast<std::size_t>(std::max(0, setup.session.sampleRate)) *
                                  static_cast<std::size_t>(kHeldSeconds));
  if (!Tap(TapConsumer::kLslOutlet).Open(sampleCapacity, kEventCapacity, kRemarkCapacity)) {
    EndStreams();
    return Unavailable("no memory for its queues");
  }
  LslOutletCounts& counts = lsl.counts;
  counts.samplesSent = 0;
  counts.markersSent = 0;
  counts.samplesLost = 0;
  counts.markersLost = 0;
  counts.steadyToLslMicroseconds = MeasureSteadyToLsl(functions);
  counts.running = true;
  lsl.stopRequested = false;
  lsl.outletThread.Start("LslOutlet", [generation] { OutletThread(generation); });
  Logger().LogMask(log_mask::kSteps, "LSL outlet started: stream " + streamName + ", source " +
                                         sourceId + ", liblsl " + lsl.library.name() + " " +
                                         std::to_string(functions.libraryVersion()));
  return RC_SUCCESS;
}

}  // namespace tiravo
