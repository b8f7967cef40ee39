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

struct SimulatorConfig {
  DeviceKind device = DeviceKind::Lyn;
  LynSubKind subKind = LynSubKind::Usb;
  ServerVersion version{};
  std::string serialNumber = "TRV-100234";
  int sampleRate = 500;
  // Where the simulator listens; port 0 picks a free one.
  Endpoint listen{"127.0.0.1", 0};
  // Where replies and streams go. Unset: to the sender of the last datagram.
  std::optional<Endpoint> reply{};
  // Lets `listen` and `reply` be addresses other than loopback ones, for a
  // client on another computer. The simulator then takes datagrams only from
  // the `reply` address's computer; listening on a network address, it needs one.
  bool allowNetwork = false;
  // Folder of saved data files and the geometry store, created with its
  // parents at start; empty refuses every save and keeps the geometry
  // profiles in memory only.
  std::filesystem::path dataDirectory{};
  std::uint64_t seed = 1;
  bool verbose = false;  // log commands and events to stderr
  // The systematic error of the reported gaze until a calibration;
  // GazeError::none() for a tracker that reports the true gaze.
  GazeError gazeError = GazeError::typical();
  // Scripted calibration for tests (setScriptedCalibration).
  bool scriptedCalibration = false;
  // The server clock against this computer's steady clock (serverTimeAt).
  ClockSkew clockSkew{};
  // Noise on the reported gaze (setGazeNoise), pixels.
  double gazeNoisePixels = 0.0;

  // Lost, reordered and repeated samples (setSampleStreamFaults).
  SampleStreamFaults sampleFaults{};

  // Frames a second of the scene video of ORM and NOX trackers.
  int sceneVideoRate = 25;

  // Eye pictures a second while a client streams them ("ET_SIM").
  double eyeImageRate = 25.0;

  // Blinks and lost eyes at set rates (setEyeLossRates).
  EyeLossRates eyeLosses{};
};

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

  void setDevice(DeviceKind device, LynSubKind subKind = LynSubKind::Usb);
  void setVersion(ServerVersion version);
  void setSerialNumber(std::string serialNumber);
  void setSampleRate(int rate);
  void setEyeMode(EyeMode mode);
  // Eye pictures a second (0.1 to 200) and their size in pixels (320 x 240
  // unless set; servers before 2.7.13 announce only the sizes of their table).
  void setEyeImageRate(double perSecond);
  void setEyeImageSize(int width, int height);
  // LYN trackers: the geometry store's operation mode, instead of the device's own.
  void setOperationMode(OperationMode mode);
  // A scripted gaze path instead of the person model (see CommandEngine).
  void setGazePath(std::vector<ScriptedFixation> path,
                   GazePathStart start = GazePathStart::NextFrame);
  // A live source of where the eyes look (the program's mouse gaze), asked
  // at every frame on the frame thread, so it must answer at once; it comes
  // before a gaze path and the person model. Empty: none.
  void setGazeSource(std::function<LiveGaze()> source);
  // Blinks and lost eyes at set rates, on top of any gaze source.
  void setEyeLossRates(EyeLossRates rates);
  // Holds the head at a position from the next frame on; none lets it sway again.
  void setHeadPosition(std::optional<HeadPosition> position);

  // Noise on the reported gaze: each eye's x and y get independent Gaussian
  // noise of standard deviation `sigmaPixels` in every sample (0: none,
  // negative counts as 0). On a still gaze (a scripted path) the RMS of the
  // sample-to-sample distances is then 2 sigma, as each axis' difference has
  // the variance 2 sigma^2, and the standard deviation of the positions,
  // sqrt(sd_x^2 + sd_y^2), is sqrt(2) sigma.
  void setGazeNoise(double sigmaPixels);
  // The uncalibrated tracker's gaze error; a calibration corrects it.
  void setGazeError(GazeError error);
  // Scripted calibration: replies come at once and carry fixed numbers (a
  // calibration leaves a residual of 0.4 degrees in x and 0.3 in y, the left
  // eye's to the right and down, the right eye's to the left and down;
  // validation replies carry no noise), and the person never fixates a
  // point, so that only "ET_ACC" accepts one (taking it as looked at exactly).
  void setScriptedCalibration(bool scripted);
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
