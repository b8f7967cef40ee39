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

struct EngineSettings {
  DeviceKind device = DeviceKind::Lyn;
  LynSubKind subKind = LynSubKind::Usb;
  ServerVersion version{};
  std::string serialNumber = "TRV-100234";
  int sampleRate = 500;
  // Folder for saved data files and the geometry store; empty refuses every
  // save and keeps the geometry profiles in memory only.
  std::filesystem::path dataDirectory{};
  std::uint64_t seed = 1;
  // Microseconds of the server clock; defaults to the steady clock.
  std::function<std::int64_t()> clock{};
  // Receives one line per noteworthy event (refused commands, saves); may be empty.
  std::function<void(std::string_view)> log{};
  // The systematic error of the reported gaze until a calibration.
  GazeError gazeError = GazeError::typical();
  // Calibration for tests: fixed replies and a person who never fixates.
  bool scriptedCalibration = false;
  // Standard deviation of the noise on each reported gaze value, pixels.
  double gazeNoisePixels = 0.0;

  // Eye pictures a second while a client streams them.
  double eyeImageRate = 25.0;

  // Blinks and lost eyes at set rates, on top of any gaze source.
  EyeLossRates eyeLosses{};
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

  void setDevice(DeviceKind device, LynSubKind subKind = LynSubKind::Usb);
  void setVersion(ServerVersion version);
  void setSerialNumber(std::string serialNumber);
  // Clamped to kMinSampleRate..kMaxSampleRate.
  void setSampleRate(int rate);
  void setEyeMode(EyeMode mode);
  // Eye pictures a second and their size (see Simulator).
  void setEyeImageRate(double perSecond);
  void setEyeImageSize(int width, int height);
  // Also loads the geometry profiles kept in the new folder.
  void setDataDirectory(std::filesystem::path directory);
  // Switches the geometry store of a LYN tracker to the other operation
  // mode (a test's stand-in for a tracker mounted otherwise).
  void setOperationMode(OperationMode mode);
  // Replaces the person model by a scripted path, which starts with the next
  // frame (or with each "ET_STR"); after its end the eyes read as closed. An
  // empty path restores the model.
  void setGazePath(std::vector<ScriptedFixation> path,
                   GazePathStart start = GazePathStart::NextFrame);
  // A live source of where the eyes look, asked at every frame (on the
  // frame's thread; it must not wait); it comes before a scripted path and
  // the person model. Empty: none.
  void setGazeSource(std::function<LiveGaze()> source);
  // Blinks and lost eyes at set rates (EyeLossRates), from the next frame on.
  void setEyeLossRates(EyeLossRates rates);
  // Holds the head at a position; none lets it sway again.
  void setHeadPosition(std::optional<HeadPosition> position);

  // Gaussian noise of this standard deviation (pixels) on each eye's
  // reported x and y, independent per value and sample (Simulator::setGazeNoise).
  void setGazeNoise(double sigmaPixels);
  // The uncalibrated tracker's gaze error, also under a calibration.
  void setGazeError(GazeError error);
  // Scripted calibration: no point is accepted by itself (only "ET_ACC"
  // accepts, taking the point as looked at exactly), the residual of a
  // calibration is fixed and validation replies carry no noise.
  void setScriptedCalibration(bool scripted);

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
