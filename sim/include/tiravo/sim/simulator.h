// A tracking server on loopback UDP: the `CommandEngine` behind a listening
// socket, a frame clock thread and fault injection. A test starts one on free
// ports, scripts it and reads back what it received; the `tiravo-sim` program
// runs one for a person developing an experiment.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tiravo/sim/command_engine.h"
#include "tiravo/sim/scene_camera.h"
#include "tiravo/sim/types.h"

namespace tiravo::sim {

// A simulator is configured with the settings of its engine, which also
// hold the socket front end's (see EngineSettings).
using SimulatorConfig = EngineSettings;

class Simulator {
 public:
  using Clock = std::chrono::steady_clock;
  using Predicate = std::function<bool(const ReceivedDatagram&)>;

  explicit Simulator(SimulatorConfig config = {});
  ~Simulator();  // stops
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Creates the data folder, binds the socket and starts the threads; throws
  // std::runtime_error when an address is not a loopback address (and the
  // network is not allowed, or a simulator on the network has no reply
  // address), the data
  // folder cannot be created or the socket cannot be bound (and is then not
  // running).
  void start();
  // Ends the threads; safe to call twice and after "ET_QUT".
  void stop();
  // True from start() until stop() or "ET_QUT".
  bool running() const;
  // Waits (bounded) until the simulator ended by itself ("ET_QUT"); true if it did.
  bool waitUntilStopped(std::chrono::milliseconds timeout) const;

  // The server time stamp, microseconds, that the simulator gives the
  // steady-clock instant `time` (the truth a clock estimate is tested against).
  std::int64_t serverTimeAt(Clock::time_point time) const;

  Endpoint listenEndpoint() const;
  std::uint16_t listenPort() const { return listenEndpoint().port; }
  // Throws std::invalid_argument for a non-loopback address (unless the
  // config allows the network).
  void setReplyEndpoint(Endpoint endpoint);

  // Changes the engine's settings while the simulator runs: `change` runs
  // on them under the engine's lock (so it must be quick and must not call
  // the simulator), then the engine brings itself in line with the new
  // settings and the frame clock restarts if the rate changed; the front
  // end's fields are not the engine's and keep what the config gave. E.g.
  //   simulator.configure([](EngineSettings& s) { s.gazeNoisePixels = 2.0; });
  void configure(const std::function<void(EngineSettings&)>& change);
  // The engine's settings in force (a copy).
  EngineSettings settings() const;

  // A scripted gaze path instead of the person model (see CommandEngine);
  // each call starts the path anew.
  void setGazePath(std::vector<ScriptedFixation> path,
                   GazePathStart start = GazePathStart::NextFrame);

  RecorderState dataRecorderState() const;
  RecorderState videoRecorderState() const;
  // Frames a second of the scene video (1..100); restarts the stream's clock.
  void setSceneVideoRate(int rate);
  // Called with every scene video frame (and its source picture) on the
  // simulator's scene video thread, before the frame is sent.
  void setSceneFrameObserver(std::function<void(const SceneFrame&)> observer);

  // Everything received so far, oldest first.
  std::vector<ReceivedDatagram> received() const;
  void clearReceived();
  // The first datagram at position `from` or later of the received list
  // (counted since the last clearReceived) that matches, waiting at most `timeout`.
  std::optional<ReceivedDatagram> waitForReceived(const Predicate& matches,
                                                  std::chrono::milliseconds timeout,
                                                  std::size_t from = 0) const;
  // Shorthand: waits for a datagram whose command word is `word`.
  std::optional<ReceivedDatagram> waitForCommand(std::string_view word,
                                                 std::chrono::milliseconds timeout) const;

  // Random faults of the sample stream, seeded by the config's seed: each
  // "ET_SPL" may be dropped before sending, held back behind the next one
  // or sent twice. sampleStreamCounts says what they did.
  void setSampleStreamFaults(SampleStreamFaults faults);
  SampleStreamCounts sampleStreamCounts() const;

  // Fault injection on what the simulator sends, by the datagram's first word.
  void setFault(std::string word, ReplyFault fault);
  void clearFaults();
  // Silent: receives and records, but sends nothing at all.
  void setSilent(bool silent);
  // Called with each datagram the simulator sends (before fault injection),
  // on the sending thread; empty: none. For tests that compare what they
  // got with what was sent.
  void setSendObserver(std::function<void(std::string_view)> observer);
  // Sends these bytes as one datagram to the reply endpoint, as they are.
  void sendRaw(std::string bytes);
  // The source address of datagrams sent with `fromOtherSource` (a second
  // loopback address, opened on first use); nothing before start().
  std::optional<Endpoint> otherSourceEndpoint() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tiravo::sim
