#include "tiravo/sim/simulator.h"

#include <poll.h>
#include <sys/prctl.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "data_file.h"
#include "fault_injector.h"
#include "sample_stream_faults.h"
#include "scene_video_sender.h"
#include "udp.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxDatagramBytes = 65536;
constexpr std::size_t kMaxReceivedKept = 100'000;
// A frame clock that falls this far behind (a stalled machine) starts a new
// schedule instead of sending a burst of late frames.
constexpr auto kMaxFrameLag = std::chrono::milliseconds(200);
// Keeps the sample faults' random numbers apart from the other faults'.
constexpr std::uint64_t kSampleShaperSeed = 0x5A3D'0C71'9E22'B6F1ULL;

std::int64_t microsecondsOf(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

// The fields of the config that the socket front end takes when it is made,
// and the seed, which seeds what is made.
bool sameFrontEnd(const SimulatorConfig& a, const SimulatorConfig& b) {
  return a.listen == b.listen && a.reply == b.reply && a.allowNetwork == b.allowNetwork &&
         a.seed == b.seed && a.verbose == b.verbose && a.clockSkew == b.clockSkew &&
         a.sampleFaults == b.sampleFaults && a.sceneVideoRate == b.sceneVideoRate;
}

std::string printable(std::string_view bytes) {
  std::string text = wire::singleLine(bytes.substr(0, 200));
  return wire::trimBlanks(text) == "" ? "(no text)" : text;
}

}  // namespace

struct Simulator::Impl {
  explicit Impl(SimulatorConfig simulatorConfig);

  void receiveLoop();
  void frameLoop();
  void delayLoop();
  void requestStop();
  void emit(std::vector<std::string>& datagrams);
  void transmit(const Outgoing& outgoing, const Endpoint& destination);
  // The socket that faults with `fromOtherSource` send from, opened on first
  // use so that a simulator without such faults holds no second address;
  // the listening socket when none could be opened.
  const UdpSocket& otherSource();
  void log(std::string_view line);
  void record(ReceivedDatagram datagram);
  // Runs `change` on the engine and restarts the frame clock if needed.
  template <typename Change>
  void changeEngine(Change&& change) {
    {
      std::lock_guard lock(engineMutex);
      change(engine);
    }
    frameWake.notify_all();
    sceneVideo.wake();
  }

  // The server clock's time stamp of a steady-clock instant.
  std::int64_t serverTime(Clock::time_point time) const;

  // The front end's part; the engine holds the settings in force (read
  // them there, under engineMutex).
  const SimulatorConfig config;
  // Before the engine, whose components may log while they are made.
  std::mutex logMutex;
  // Where the server clock's drift starts.
  const Clock::time_point clockOrigin = Clock::now();

  std::mutex engineMutex;
  std::condition_variable frameWake;
  CommandEngine engine;
  // Under engineMutex, as the frames it shapes.
  SampleStreamShaper sampleShaper;

  std::optional<UdpSocket> socket;
  // On the network: the one computer whose datagrams count (the reply address's).
  std::optional<std::string> onlyFrom;
  std::mutex otherSocketMutex;
  std::optional<UdpSocket> otherSocket;
  WakeSignal wake;
  std::thread receiver;
  std::thread framer;
  std::thread delayer;
  SceneVideoSender sceneVideo;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> started{false};

  mutable std::mutex stopMutex;
  mutable std::condition_variable stopped;

  mutable std::mutex receivedMutex;
  mutable std::condition_variable receivedSignal;
  std::deque<ReceivedDatagram> receivedLog;
  std::size_t receivedDropped = 0;  // removed from the front since the last clear

  std::mutex routeMutex;
  std::function<void(std::string_view)> sendObserver;
  std::optional<Endpoint> replyTo;
  std::optional<Endpoint> lastPeer;
  FaultInjector faults;
  bool silent = false;

  std::mutex delayMutex;
  std::condition_variable delayWake;
  std::multimap<Clock::time_point, std::pair<Outgoing, Endpoint>> delayed;
};

Simulator::Impl::Impl(SimulatorConfig simulatorConfig)
    : config(std::move(simulatorConfig)),
      engine([this] {
        EngineSettings settings = config;
        settings.clock = [this] { return serverTime(Clock::now()); };
        if (config.verbose) settings.log = [this](std::string_view line) { log(line); };
        return settings;
      }()),
      sampleShaper(config.seed ^ kSampleShaperSeed),
      sceneVideo({[this] {
                    // A simulator that ended ("ET_QUT") films no more.
                    if (stopRequested) return SceneVideoSender::Switch{std::nullopt, ~0ull};
                    std::lock_guard lock(engineMutex);
                    return SceneVideoSender::Switch{engine.sceneVideoEncoding(),
                                                    engine.sceneVideoGeneration()};
                  },
                  [this](std::vector<std::string>& datagrams) { emit(datagrams); },
                  config.sceneVideoRate}),
      replyTo(config.reply),
      faults(config.seed) {
  sampleShaper.setFaults(config.sampleFaults);
}

std::int64_t Simulator::Impl::serverTime(Clock::time_point time) const {
  const std::int64_t steadyUs = microsecondsOf(time);
  const double driftUs = static_cast<double>(steadyUs - microsecondsOf(clockOrigin)) *
                         config.clockSkew.driftPpm * 1e-6;
  return steadyUs + config.clockSkew.offset.count() + std::llround(driftUs);
}

void Simulator::Impl::log(std::string_view line) {
  std::lock_guard lock(logMutex);
  std::fprintf(stderr, "tiravo-sim: %.*s\n", static_cast<int>(line.size()), line.data());
}

void Simulator::Impl::record(ReceivedDatagram datagram) {
  {
    std::lock_guard lock(receivedMutex);
    if (receivedLog.size() == kMaxReceivedKept) {
      receivedLog.pop_front();
      ++receivedDropped;
    }
    receivedLog.push_back(std::move(datagram));
  }
  receivedSignal.notify_all();
}

void Simulator::Impl::receiveLoop() {
  std::vector<char> buffer(kMaxDatagramBytes);
  std::vector<std::string> replies;
  while (!stopRequested) {
    pollfd watched[2] = {{socket->fd(), POLLIN, 0}, {wake.fd(), POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) continue;
    if ((watched[1].revents & POLLIN) != 0) break;
    Endpoint source;
    const auto length = socket->receive(buffer, source);
    if (!length) continue;
    const std::string_view bytes(buffer.data(), *length);
    if (onlyFrom && source.address != *onlyFrom) {
      if (config.verbose)
        log("ignored a datagram from " + source.text() + " (not " + *onlyFrom + ")");
      continue;
    }
    if (config.verbose) log("received " + printable(bytes));
    record({Clock::now(), std::string(bytes), source});
    {
      std::lock_guard lock(routeMutex);
      lastPeer = source;
    }
    bool quit = false;
    replies.clear();
    changeEngine([&](CommandEngine& engineRef) {
      engineRef.handleDatagram(bytes, replies);
      quit = engineRef.quitRequested();
    });
    emit(replies);
    if (quit) {
      if (config.verbose) log("ET_QUT: ending");
      requestStop();
    }
  }
}

// Frames follow absolute deadlines, start + n periods, so the rate holds
// without drift whatever each frame costs; each frame's time stamp is its
// deadline, as a camera's would be.
//
// Each frame is sent right after its deadline: the thread asks the kernel to
// wake it without the default timer slack (50 microseconds), so that a frame
// leaves when its time stamp says, as the clock estimate of a client assumes.
void Simulator::Impl::frameLoop() {
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  std::vector<std::string> out;
  std::unique_lock lock(engineMutex);
  while (!stopRequested) {
    if (!engine.trackingRunning()) {
      frameWake.wait(lock, [&] { return stopRequested || engine.trackingRunning(); });
      continue;
    }
    const std::uint64_t generation = engine.scheduleGeneration();
    const std::int64_t rate = engine.sampleRate();
    auto scheduleStart = Clock::now();
    std::int64_t frame = 0;
    const auto scheduleChanged = [&] {
      return stopRequested || engine.scheduleGeneration() != generation ||
             !engine.trackingRunning();
    };
    while (!scheduleChanged()) {
      const auto deadline = scheduleStart + std::chrono::nanoseconds(frame * 1'000'000'000 / rate);
      if (frameWake.wait_until(lock, deadline, scheduleChanged)) break;
      const auto now = Clock::now();
      if (now - deadline > kMaxFrameLag) {
        scheduleStart = now;
        frame = 0;
        continue;
      }
      out.clear();
      engine.trackFrame(serverTime(deadline), out);
      sampleShaper.shape(out);
      ++frame;
      lock.unlock();
      emit(out);
      lock.lock();
    }
  }
}

void Simulator::Impl::delayLoop() {
  std::unique_lock lock(delayMutex);
  while (!stopRequested) {
    if (delayed.empty()) {
      delayWake.wait(lock, [&] { return stopRequested || !delayed.empty(); });
      continue;
    }
    delayWake.wait_until(lock, delayed.begin()->first);
    const auto now = Clock::now();
    while (!delayed.empty() && delayed.begin()->first <= now) {
      auto [outgoing, destination] = std::move(delayed.begin()->second);
      delayed.erase(delayed.begin());
      lock.unlock();
      transmit(outgoing, destination);
      lock.lock();
    }
  }
}

void Simulator::Impl::emit(std::vector<std::string>& datagrams) {
  for (std::string& datagram : datagrams) {
    std::optional<Outgoing> outgoing;
    std::optional<Endpoint> destination;
    {
      std::lock_guard lock(routeMutex);
      if (silent) return;
      destination = replyTo ? replyTo : lastPeer;
      if (!destination) return;
      if (sendObserver) sendObserver(datagram);
      outgoing = faults.apply(std::move(datagram));
    }
    if (!outgoing) continue;
    if (outgoing->delay.count() > 0) {
      {
        std::lock_guard lock(delayMutex);
        delayed.emplace(Clock::now() + outgoing->delay,
                        std::pair{std::move(*outgoing), std::move(*destination)});
      }
      delayWake.notify_all();
    } else {
      transmit(*outgoing, *destination);
    }
  }
}

void Simulator::Impl::transmit(const Outgoing& outgoing, const Endpoint& destination) {
  const UdpSocket& from = outgoing.fromOtherSource ? otherSource() : *socket;
  for (int copy = 0; copy < outgoing.copies; ++copy) from.sendTo(destination, outgoing.bytes);
}

const UdpSocket& Simulator::Impl::otherSource() {
  std::lock_guard lock(otherSocketMutex);
  // A second loopback address, at the port of the listening socket if it is
  // free there.
  for (const Endpoint& candidate : {Endpoint{"127.0.0.2", socket->local().port},
                                    Endpoint{"127.0.0.2", 0}, Endpoint{"127.0.0.1", 0}}) {
    if (otherSocket) break;
    try {
      otherSocket.emplace(UdpSocket::bound(candidate));
    } catch (const std::runtime_error&) {
    }
  }
  return otherSocket ? *otherSocket : *socket;
}

void Simulator::Impl::requestStop() {
  {
    // Under each waiter's mutex, so that no wake-up falls between a check and a wait.
    std::scoped_lock lock(engineMutex, delayMutex, stopMutex);
    stopRequested = true;
  }
  wake.raise();
  frameWake.notify_all();
  delayWake.notify_all();
  stopped.notify_all();
}

Simulator::Simulator(SimulatorConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

Simulator::~Simulator() { stop(); }

void Simulator::start() {
  Impl& impl = *impl_;
  if (impl.started) return;
  const SimulatorConfig& config = impl.config;
  if (!config.allowNetwork && config.reply && !config.reply->isLoopback()) {
    throw std::runtime_error("the reply address must be a loopback address");
  }
  if (config.allowNetwork) {
    // Replies to whoever sent last would let any sender on the network
    // direct the streams anywhere.
    if (!config.reply && !config.listen.isLoopback()) {
      throw std::runtime_error("a simulator on the network needs the address to send to");
    }
    if (config.reply) impl.onlyFrom = config.reply->address;
  }
  const std::filesystem::path dataDirectory = settings().dataDirectory;
  if (!dataDirectory.empty()) {
    if (const auto reason = createDataFolder(dataDirectory)) {
      throw std::runtime_error("cannot create the data folder " + dataDirectory.string() + ": " +
                               *reason);
    }
  }
  impl.socket.emplace(UdpSocket::bound(config.listen, config.allowNetwork));
  impl.started = true;
  impl.receiver = std::thread([&impl] { impl.receiveLoop(); });
  impl.framer = std::thread([&impl] { impl.frameLoop(); });
  impl.delayer = std::thread([&impl] { impl.delayLoop(); });
  impl.sceneVideo.start();
}

void Simulator::stop() {
  impl_->requestStop();
  impl_->sceneVideo.stop();
  for (std::thread* thread : {&impl_->receiver, &impl_->framer, &impl_->delayer}) {
    if (thread->joinable()) thread->join();
  }
}

bool Simulator::running() const { return impl_->started && !impl_->stopRequested; }

bool Simulator::waitUntilStopped(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->stopMutex);
  return impl_->stopped.wait_for(lock, timeout, [&] { return impl_->stopRequested.load(); });
}

std::int64_t Simulator::serverTimeAt(Clock::time_point time) const {
  return impl_->serverTime(time);
}

Endpoint Simulator::listenEndpoint() const {
  return impl_->socket ? impl_->socket->local() : impl_->config.listen;
}

void Simulator::setReplyEndpoint(Endpoint endpoint) {
  if (!impl_->config.allowNetwork && !endpoint.isLoopback()) {
    throw std::invalid_argument("not a loopback address");
  }
  std::lock_guard lock(impl_->routeMutex);
  impl_->replyTo = std::move(endpoint);
}

void Simulator::configure(const std::function<void(EngineSettings&)>& change) {
  impl_->changeEngine([&](CommandEngine& engine) {
    engine.configure([&](EngineSettings& settings) {
      const EngineSettings before = settings;
      change(settings);
      // The front end took its fields when it was made: a change of one
      // here would do nothing, so it is refused rather than ignored.
      if (!sameFrontEnd(before, settings)) {
        settings = before;
        throw std::invalid_argument(
            "Simulator::configure changes the engine's settings only, not the front end's");
      }
    });
  });
}

EngineSettings Simulator::settings() const {
  std::lock_guard lock(impl_->engineMutex);
  return impl_->engine.settings();
}

void Simulator::setSendObserver(std::function<void(std::string_view)> observer) {
  std::lock_guard lock(impl_->routeMutex);
  impl_->sendObserver = std::move(observer);
}

void Simulator::setGazePath(std::vector<ScriptedFixation> path, GazePathStart start) {
  impl_->changeEngine([&](CommandEngine& engine) { engine.setGazePath(std::move(path), start); });
}

RecorderState Simulator::dataRecorderState() const {
  std::lock_guard lock(impl_->engineMutex);
  return impl_->engine.dataRecorderState();
}

RecorderState Simulator::videoRecorderState() const {
  std::lock_guard lock(impl_->engineMutex);
  return impl_->engine.videoRecorderState();
}

void Simulator::setSceneVideoRate(int rate) { impl_->sceneVideo.setRate(rate); }

void Simulator::setSceneFrameObserver(std::function<void(const SceneFrame&)> observer) {
  impl_->sceneVideo.setObserver(std::move(observer));
}

std::vector<ReceivedDatagram> Simulator::received() const {
  std::lock_guard lock(impl_->receivedMutex);
  return {impl_->receivedLog.begin(), impl_->receivedLog.end()};
}

void Simulator::clearReceived() {
  std::lock_guard lock(impl_->receivedMutex);
  impl_->receivedLog.clear();
  impl_->receivedDropped = 0;
}

std::optional<ReceivedDatagram> Simulator::waitForReceived(const Predicate& matches,
                                                           std::chrono::milliseconds timeout,
                                                           std::size_t from) const {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock lock(impl_->receivedMutex);
  std::size_t next = from;
  while (true) {
    next = std::max(next, impl_->receivedDropped);
    for (; next < impl_->receivedDropped + impl_->receivedLog.size(); ++next) {
      const ReceivedDatagram& datagram = impl_->receivedLog[next - impl_->receivedDropped];
      if (matches(datagram)) return datagram;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    impl_->receivedSignal.wait_until(lock, deadline);
  }
}

std::optional<ReceivedDatagram> Simulator::waitForCommand(std::string_view word,
                                                          std::chrono::milliseconds timeout) const {
  return waitForReceived(
      [word](const ReceivedDatagram& datagram) { return datagram.word() == word; }, timeout);
}

void Simulator::setSampleStreamFaults(SampleStreamFaults faults) {
  std::lock_guard lock(impl_->engineMutex);
  impl_->sampleShaper.setFaults(faults);
}

SampleStreamCounts Simulator::sampleStreamCounts() const {
  std::lock_guard lock(impl_->engineMutex);
  return impl_->sampleShaper.counts();
}

void Simulator::setFault(std::string word, ReplyFault fault) {
  std::lock_guard lock(impl_->routeMutex);
  impl_->faults.set(std::move(word), fault);
}

void Simulator::clearFaults() {
  std::lock_guard lock(impl_->routeMutex);
  impl_->faults.clear();
}

void Simulator::setSilent(bool silent) {
  std::lock_guard lock(impl_->routeMutex);
  impl_->silent = silent;
}

void Simulator::sendRaw(std::string bytes) {
  std::optional<Endpoint> destination;
  {
    std::lock_guard lock(impl_->routeMutex);
    destination = impl_->replyTo ? impl_->replyTo : impl_->lastPeer;
  }
  if (destination && impl_->socket) impl_->transmit(Outgoing{std::move(bytes)}, *destination);
}

std::optional<Endpoint> Simulator::otherSourceEndpoint() const {
  if (!impl_->socket) return std::nullopt;
  return impl_->otherSource().local();
}

}  // namespace tiravo::sim
