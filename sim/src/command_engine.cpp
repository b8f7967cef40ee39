/*
 * Runs the simulated tracker's command engine: builds the shared state, sends each datagram to the
 * component that handles its word, and passes changed settings on to the components that hold
 * copies. Commands go through one word table filled during construction, and handlers append their
 * answers to the caller's reply list. Components read the engine's device, settings and clock
 * through callbacks into the shared state, so that state must stay at one address. Settings
 * changes are applied by comparing the settings before and after an edit, and a generation counter
 * marks changes of the sample rate.
 */
#include "tiravo/sim/command_engine.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine_impl.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

std::int64_t steadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

EngineState::EngineState(EngineSettings engineSettings)
    : settings(std::move(engineSettings)),
      person(settings.seed, screenWidth, screenHeight),
      noise(settings.seed),
      head(settings.seed),
      eyeLosses(settings.seed),
      geometryStore({device, screenWidth, screenHeight, settings.operationMode,
                     [this](std::string_view line) { log(line); }},
                    settings.dataDirectory),
      calibration(
          {settings.seed, settings.gazeError,
           [this] {
             // Built afresh on each call, so a command sees the device, eye mode and screen size
             // in force when it arrives.
             return CalibrationSession::Surroundings{
                 device, settings.eyeMode, settings.version, {screenWidth, screenHeight}, now()};
           },
           [this] { return settings.dataDirectory; },
           [this](std::string_view line) { log(line); }}),
      sceneVideo([this] { return device; }, [this](std::string_view line) { log(line); }),
      eyeCamera({device, settings.version, [this](std::string_view line) { log(line); }}) {
  // Asked at "ET_CAL" for LYN devices; a list of the wrong length, such as an empty one, refuses
  // the calibration.
  calibration.setProfilePoints(
      [this](int count) { return geometryStore.calibrationPoints(count); });
  // With no earlier settings every comparison counts as changed, so the components get their
  // starting values here.
  applySettings(nullptr);
  // Adding a word twice throws std::logic_error, so a clash between two lists makes construction
  // fail.
  for (const auto& concern : {connectionWords(), streamWords(), settingsWords(), recorderWords()}) {
    wordTable.add(*this, concern);
  }
  wordTable.add(geometryStore, GeometryStore::words());
  wordTable.add(calibration, CalibrationSession::words());
  wordTable.add(sceneVideo, SceneVideoSwitch::words());
  wordTable.add(eyeCamera, EyeCamera::words());
}

// Only the settings that a component keeps a copy of, or whose change must
// restart something, are here; the others are read where they are used.
void EngineState::applySettings(const EngineSettings* before) {
  const auto changed = [&](auto EngineSettings::*setting) {
    return before == nullptr || !(before->*setting == settings.*setting);
  };
  // Kind and sub-kind form one identity; applying it resets the streamed fields, so an edit that
  // leaves both alone keeps the current ones.
  if (changed(&EngineSettings::device) || changed(&EngineSettings::subKind)) {
    applyDevice({settings.device, settings.subKind});
  }
  if (changed(&EngineSettings::sampleRate)) setSampleRate(settings.sampleRate);
  // The store loaded the first folder when it was made.
  if (before != nullptr && changed(&EngineSettings::dataDirectory)) {
    geometryStore.useFolder(settings.dataDirectory);
  }
  if (changed(&EngineSettings::gazeError)) calibration.setError(settings.gazeError);
  if (changed(&EngineSettings::scriptedCalibration)) {
    calibration.setScripted(settings.scriptedCalibration);
  }
  if (changed(&EngineSettings::gazeNoisePixels)) noise.setSigma(settings.gazeNoisePixels);
  if (changed(&EngineSettings::eyeImageRate)) eyeCamera.setRate(settings.eyeImageRate);
  if (changed(&EngineSettings::eyeImageWidth) || changed(&EngineSettings::eyeImageHeight)) {
    eyeCamera.setPictureSize(settings.eyeImageWidth, settings.eyeImageHeight);
  }
  if (changed(&EngineSettings::eyeLosses)) {
    eyeLosses.setRates(settings.eyeLosses);
    // The person's own blinks are switched off once a blink rate is set.
    person.setOwnBlinks(!settings.eyeLosses.blinksPerMinute);
  }
  if (changed(&EngineSettings::headPosition)) head.hold(settings.headPosition);
}

// The default steady clock has an arbitrary zero, so its values serve for differences, not as time
// of day.
std::int64_t EngineState::now() const {
  return settings.clock ? settings.clock() : steadyMicroseconds();
}

void EngineState::log(std::string_view line) const {
  if (settings.log) settings.log(line);
}

// The device is assigned first because the field list is derived from it and the scene video reads
// it back through its callback.
void EngineState::applyDevice(DeviceIdentity identity) {
  device = identity;
  recordFields = deviceFieldList(device);
  streamFields = recordFields;
  sceneVideo.deviceChanged();
}

// Stores the clamped rate, so readers never see the raw request; the generation rises even if the
// rate ends up the same.
void EngineState::setSampleRate(int rate) {
  settings.sampleRate =
      std::clamp(rate, CommandEngine::kMinSampleRate, CommandEngine::kMaxSampleRate);
  ++scheduleGeneration;
}

CommandEngine::CommandEngine(EngineSettings settings)
    : impl_(std::make_unique<EngineState>(std::move(settings))) {}

// Defined here because unique_ptr needs the complete EngineState to delete it.
CommandEngine::~CommandEngine() = default;

// Replies are appended in sending order: an accepted "ET_CAL 2" adds "ET_CAL", two "ET_PNT" lines
// and "ET_CHG". A malformed datagram or unknown word is logged and gets no reply.
void CommandEngine::handleDatagram(std::string_view datagram, std::vector<std::string>& replies) {
  const auto command = wire::splitCommand(datagram);
  const WordTable::Handler* handler = command ? impl_->wordTable.find(command->word) : nullptr;
  if (handler == nullptr) {
    impl_->log("ignored a datagram without a known command word");
    return;
  }
  (*handler)(command->arguments, replies);
}

void CommandEngine::trackFrame(std::int64_t timestampUs, std::vector<std::string>& out) {
  impl_->produceFrame(timestampUs, out);
}

bool CommandEngine::trackingRunning() const { return impl_->trackingRunning; }
int CommandEngine::sampleRate() const { return impl_->settings.sampleRate; }
std::uint64_t CommandEngine::scheduleGeneration() const { return impl_->scheduleGeneration; }
bool CommandEngine::quitRequested() const { return impl_->quitRequested; }

const EngineSettings& CommandEngine::settings() const { return impl_->settings; }

// The copy is taken first because the edit works in place; changing just the sample rate then
// reaches setSampleRate and no other component.
void CommandEngine::configure(const std::function<void(EngineSettings&)>& change) {
  const EngineSettings before = impl_->settings;
  change(impl_->settings);
  impl_->applySettings(&before);
}

void CommandEngine::setGazePath(std::vector<ScriptedFixation> path, GazePathStart start) {
  if (path.empty()) {
    impl_->script.reset();
  } else {
    // Replaces a script already in place instead of extending it.
    impl_->script.emplace(std::move(path), start);
  }
}

std::optional<SceneEncoding> CommandEngine::sceneVideoEncoding() const {
  return impl_->sceneVideo.encoding();
}
std::uint64_t CommandEngine::sceneVideoGeneration() const { return impl_->sceneVideo.generation(); }

RecorderState CommandEngine::dataRecorderState() const { return impl_->dataRecorder.state(); }
RecorderState CommandEngine::videoRecorderState() const { return impl_->videoRecorder.state(); }

}  // namespace tiravo::sim
