// The tracking server's brain without any socket: it takes one received
// datagram at a time and says what to send back, and it produces the data of
// each camera frame (samples, fixation events, recording). Not thread-safe:
// the socket front end (`Simulator`) serialises every call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tiravo/sim/scene_camera.h"
#include "tiravo/sim/types.h"

namespace tiravo::sim {

struct EngineState;  // the server state behind the engine (src/engine_impl.h)

// The file of the data folder that keeps the geometry profiles.
inline constexpr std::string_view kGeometryStoreFileName = "geometry-profiles.txt";

// Everything a test or the program sets of the simulated server, in one
// struct: the configuration of a `Simulator` (SimulatorConfig) and the
// settings that its engine holds and reads each where it is used. A knob is
// a field here, read where it matters; `configure` changes the engine's
// while it runs. A client changes two of them itself: the sample rate
// ("ET_SRT") and the eye mode ("ET_BIN"). The fields marked "front end" are
// the socket's (Simulator), taken when it is made; the engine ignores them.
struct EngineSettings {
  DeviceKind device = DeviceKind::Lyn;
  LynSubKind subKind = LynSubKind::Usb;
  ServerVersion version{};
  std::string serialNumber = "TRV-100234";
  // Samples a second; clamped to CommandEngine::kMinSampleRate..kMaxSampleRate.
  int sampleRate = 500;
  // Front end: where the simulator listens; port 0 picks a free one.
  Endpoint listen{"127.0.0.1", 0};
  // Front end: where replies and streams go. Unset: to the sender of the
  // last datagram.
  std::optional<Endpoint> reply{};
  // Front end: lets `listen` and `reply` be addresses other than loopback
  // ones, for a client on another computer. The simulator then takes
  // datagrams only from the `reply` address's computer; listening on a
  // network address, it needs one.
  bool allowNetwork = false;
  // Folder of saved data files and the geometry store (a Simulator creates
  // it with its parents at start); empty refuses every save and keeps the
  // geometry profiles in memory only. A new folder also loads the geometry
  // profiles kept in it.
  std::filesystem::path dataDirectory{};
  // Seeds the person model, the noise, the head and the eye losses (and the
  // front end's faults) when they are made; a later change has no effect.
  std::uint64_t seed = 1;
  bool verbose = false;  // front end: log commands and events to stderr
  // The systematic error of the reported gaze until a calibration (also
  // under a calibration made before it changed); GazeError::none() for a
  // tracker that reports the true gaze.
  GazeError gazeError = GazeError::typical();
  // Scripted calibration: replies come at once and carry fixed numbers (a
  // calibration leaves a residual of 0.4 degrees in x and 0.3 in y, the left
  // eye's to the right and down, the right eye's to the left and down;
  // validation replies carry no noise), and the person never fixates a
  // point, so that only "ET_ACC" accepts one (taking it as looked at exactly).
  bool scriptedCalibration = false;
  // Front end: the server clock against this computer's steady clock
  // (Simulator::serverTimeAt).
  ClockSkew clockSkew{};
  // Noise on the reported gaze: each eye's x and y get independent Gaussian
  // noise of this standard deviation, pixels, in every sample (0: none,
  // negative counts as 0). On a still gaze (a scripted path) the RMS of the
  // sample-to-sample distances is then 2 sigma, as each axis' difference has
  // the variance 2 sigma^2, and the standard deviation of the positions,
  // sqrt(sd_x^2 + sd_y^2), is sqrt(2) sigma.
  double gazeNoisePixels = 0.0;

  // Front end: lost, reordered and repeated samples
  // (Simulator::setSampleStreamFaults changes them).
  SampleStreamFaults sampleFaults{};

  // Front end: frames a second of the scene video of ORM and NOX trackers
  // (Simulator::setSceneVideoRate changes it).
  int sceneVideoRate = 25;

  // Eye pictures a second while a client streams them ("ET_SIM"), 0.1 to 200.
  double eyeImageRate = 25.0;

  // Blinks and lost eyes at set rates, on top of any gaze source, from the
  // next frame on.
  EyeLossRates eyeLosses{};

  // The size of the eye pictures in pixels (servers before 2.7.13 announce
  // only the sizes of their table).
  int eyeImageWidth = 320;
  int eyeImageHeight = 240;
  EyeMode eyeMode = EyeMode::Binocular;
  // Holds the head at a position from the next frame on; none lets it sway.
  std::optional<HeadPosition> headPosition{};
  // LYN trackers: the geometry store's operation mode instead of the
  // device's own (a test's stand-in for a tracker mounted otherwise).
  std::optional<OperationMode> operationMode{};
  // A live source of where the eyes look (the program's mouse gaze), asked
  // at every frame on the frame thread, so it must answer at once; it comes
  // before a gaze path and the person model. Empty: none.
  std::function<LiveGaze()> gazeSource{};
  // Microseconds of the server clock; defaults to the steady clock (a
  // Simulator sets the clock of `clockSkew`).
  std::function<std::int64_t()> clock{};
  // Receives one line per noteworthy event (refused commands, saves); may be
  // empty (a Simulator logs to stderr instead when `verbose`).
  std::function<void(std::string_view)> log{};
};

class CommandEngine {
 public:
  static constexpr int kMinSampleRate = 1;
  static constexpr int kMaxSampleRate = 10000;

  explicit CommandEngine(EngineSettings settings = {});
  ~CommandEngine();
  CommandEngine(const CommandEngine&) = delete;
  CommandEngine& operator=(const CommandEngine&) = delete;

  // Handles one received datagram (any bytes) and appends the datagrams to
  // send back to `replies`.
  void handleDatagram(std::string_view datagram, std::vector<std::string>& replies);

  // Produces one camera frame taken at `timestampUs` (server clock): appends
  // the sample and fixation datagrams to stream to `out` and records it.
  // Does nothing while eye tracking is paused.
  void trackFrame(std::int64_t timestampUs, std::vector<std::string>& out);

  bool trackingRunning() const;
  int sampleRate() const;
  // Changes whenever the frame schedule must restart (rate or run state).
  std::uint64_t scheduleGeneration() const;
  bool quitRequested() const;

  // The settings in force.
  const EngineSettings& settings() const;
  // Runs `change` on the settings and brings the server in line with the
  // new ones (a new device restarts the field list, a new rate the frame
  // schedule, and so on).
  void configure(const std::function<void(EngineSettings&)>& change);

  // Replaces the person model by a scripted path, which starts with the next
  // frame (or with each "ET_STR"); after its end the eyes read as closed. An
  // empty path restores the model. Each call starts the path anew.
  void setGazePath(std::vector<ScriptedFixation> path,
                   GazePathStart start = GazePathStart::NextFrame);

  // The encoding of the scene video stream that "ET_SSV" started; nothing
  // while none runs. The generation changes whenever a stream starts or stops.
  std::optional<SceneEncoding> sceneVideoEncoding() const;
  std::uint64_t sceneVideoGeneration() const;

  RecorderState dataRecorderState() const;
  RecorderState videoRecorderState() const;

 private:
  std::unique_ptr<EngineState> impl_;
};

}  // namespace tiravo::sim
