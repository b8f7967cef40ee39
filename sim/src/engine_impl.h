// The state of the simulated server and its command handlers, one per
// command word. The handlers of each concern live in their own file, which
// also lists the concern's words: connection_commands.cpp,
// stream_commands.cpp, settings_commands.cpp, recorder_commands.cpp. Newer
// concerns are components that own their state, handlers and words
// (GeometryStore, CalibrationSession, SceneVideoSwitch, EyeCamera); the
// engine holds them and builds one word table from every list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calibration_session.h"
#include "command_words.h"
#include "device.h"
#include "eye_camera.h"
#include "eye_loss_schedule.h"
#include "fixation_detector.h"
#include "gaze_model.h"
#include "gaze_noise.h"
#include "geometry_store.h"
#include "head_model.h"
#include "recorder.h"
#include "sample_format.h"
#include "scene_video_switch.h"
#include "tiravo/sim/command_engine.h"

namespace tiravo::sim {

// Fixation detection runs on each eye by itself, as a binocular tracker
// reports each eye's fixations as events of their own.
struct EyeFixationDetectors {
  FixationDetector left;
  FixationDetector right;
};

struct EngineState {
  using Replies = std::vector<std::string>;

  explicit EngineState(EngineSettings engineSettings);

  std::int64_t now() const;
  void log(std::string_view line) const;
  // Brings the components that keep a setting of their own in line with
  // `settings`: every one at construction (`before` empty), else those whose
  // setting differs from `before`.
  void applySettings(const EngineSettings* before);
  void applyDevice(DeviceIdentity identity);
  // Clamps the sample rate in force and restarts the frame schedule.
  void setSampleRate(int rate);

  // The command words of each of the engine's own concerns.
  static std::span<const CommandWord<EngineState>> connectionWords();
  static std::span<const CommandWord<EngineState>> streamWords();
  static std::span<const CommandWord<EngineState>> settingsWords();
  static std::span<const CommandWord<EngineState>> recorderWords();

  // connection_commands.cpp
  void ping(std::string_view arguments, Replies& replies);
  void systemInfo(std::string_view arguments, Replies& replies);
  void frameRate(std::string_view arguments, Replies& replies);
  void headBox(std::string_view arguments, Replies& replies);
  void quit(std::string_view arguments, Replies& replies);

  // stream_commands.cpp
  void sampleFormat(std::string_view arguments, Replies& replies);
  void startSamples(std::string_view arguments, Replies& replies);
  void stopSamples(std::string_view arguments, Replies& replies);
  void startFixations(std::string_view arguments, Replies& replies);
  void stopFixations(std::string_view arguments, Replies& replies);
  void trackingState(std::string_view arguments, Replies& replies);
  void produceFrame(std::int64_t timestampUs, Replies& out);
  void reportFixations(const FrameMeasurement& frame, Replies& out);

  // settings_commands.cpp
  void precision(std::string_view arguments, Replies& replies);
  void binocularMode(std::string_view arguments, Replies& replies);
  void highPerformance(std::string_view arguments, Replies& replies);
  void screenSize(std::string_view arguments, Replies& replies);
  void trackingParameter(std::string_view arguments, Replies& replies);
  std::string binocularModeReply() const;
  char eyeIndicator() const;

  // recorder_commands.cpp
  void recorderState(std::string_view arguments, Replies& replies);
  void startRecording(std::string_view arguments, Replies& replies);
  void startVideoRecording(std::string_view arguments, Replies& replies);
  void stopRecording(std::string_view arguments, Replies& replies);
  void stopVideoRecording(std::string_view arguments, Replies& replies);
  void pauseRecording(std::string_view arguments, Replies& replies);
  void continueRecording(std::string_view arguments, Replies& replies);
  void clearRecording(std::string_view arguments, Replies& replies);
  void clearVideoRecording(std::string_view arguments, Replies& replies);
  void saveData(std::string_view arguments, Replies& replies);
  void saveVideo(std::string_view arguments, Replies& replies);
  void remark(std::string_view arguments, Replies& replies);
  // Runs a recorder transition and confirms it with `word`, or logs the refusal.
  void transition(Recorder& recorder, bool (Recorder::*change)(), std::string_view word,
                  Replies& replies);

  // The settings in force; each is read where it is used.
  EngineSettings settings;
  DeviceIdentity device;  // of settings.device and settings.subKind
  std::uint64_t scheduleGeneration = 0;
  bool quitRequested = false;

  // Tracking and streams.
  bool trackingRunning = true;
  bool streamingSamples = false;
  std::vector<SampleField> streamFields;
  std::vector<SampleField> recordFields;  // the device's full list
  std::optional<EyeFixationDetectors> fixations;
  std::optional<std::int64_t> lastFrameUs;
  int planeNumber = 1;

  // Settings a client changes (and the sample rate and eye mode in `settings`).
  double screenWidth = 1920.0;
  double screenHeight = 1080.0;
  int precisionCommand = 1;
  bool highPerformanceOn = false;
  std::array<std::array<int, 16>, 2> trackingParameters{};

  Recorder dataRecorder;
  Recorder videoRecorder;

  PersonGaze person;
  GazeNoise noise;
  HeadModel head;
  std::optional<ScriptedGaze> script;
  EyeLossSchedule eyeLosses;

  // Components.
  GeometryStore geometryStore;
  CalibrationSession calibration;
  SceneVideoSwitch sceneVideo;

  EyeCamera eyeCamera;

  // Every command word of the concerns above, built with them.
  WordTable wordTable;
};

}  // namespace tiravo::sim
