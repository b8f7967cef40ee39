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
      version(settings.version),
      serialNumber(settings.serialNumber),
      person(settings.seed, screenWidth, screenHeight),
      noise(settings.seed),
      head(settings.seed),
      eyeLosses(settings.seed),
      geometryStore({device, screenWidth, screenHeight, settings.log}, settings.dataDirectory),
      calibration({settings.seed, settings.gazeError,
                   [this] {
                     return CalibrationSession::Surroundings{
                         device, eyeMode, version, {screenWidth, screenHeight}, now()};
                   },
                   [this] { return settings.dataDirectory; },
                   [this](std::string_view line) { log(line); }}),
      sceneVideo([this] { return device; }, [this](std::string_view line) { log(line); }),
      eyeCamera({device, version, settings.log}) {
  calibration.setScripted(settings.scriptedCalibration);
  noise.setSigma(settings.gazeNoisePixels);
  calibration.setProfilePoints(
      [this](int count) { return geometryStore.calibrationPoints(count); });
  applyDevice({settings.device, settings.subKind});
  setSampleRate(settings.sampleRate);
  eyeCamera.setRate(settings.eyeImageRate);
  eyeLosses.setRates(settings.eyeLosses);
  person.setOwnBlinks(!settings.eyeLosses.blinksPerMinute);
  for (const auto& concern : {connectionWords(), streamWords(), settingsWords(), recorderWords()}) {
    wordTable.add(*this, concern);
  }
  wordTable.add(geometryStore, GeometryStore::words());
  wordTable.add(calibration, CalibrationSession::words());
  wordTable.add(sceneVideo, SceneVideoSwitch::words());
  wordTable.add(eyeCamera, EyeCamera::words());
}

std::int64_t EngineState::now() const {
  return settings.clock ? settings.clock() : steadyMicroseconds();
}

void EngineState::log(std::string_view line) const {
  if (settings.log) settings.log(line);
}

void EngineState::applyDevice(DeviceIdentity identity) {
  device = identity;
  recordFields = deviceFieldList(device);
  streamFields = recordFields;
  sceneVideo.deviceChanged();
}

void EngineState::setSampleRate(int rate) {
  sampleRate = std::clamp(rate, CommandEngine::kMinSampleRate, CommandEngine::kMaxSampleRate);
  ++scheduleGeneration;
}

CommandEngine::CommandEngine(EngineSettings settings)
    : impl_(std::make_unique<EngineState>(std::move(settings))) {}

CommandEngine::~CommandEngine() = default;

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
int CommandEngine::sampleRate() const { return impl_->sampleRate; }
std::uint64_t CommandEngine::scheduleGeneration() const { return impl_->scheduleGeneration; }
bool CommandEngine::quitRequested() const { return impl_->quitRequested; }

void CommandEngine::setDevice(DeviceKind device, LynSubKind subKind) {
  impl_->applyDevice({device, subKind});
}

void CommandEngine::setVersion(ServerVersion version) { impl_->version = version; }

void CommandEngine::setSerialNumber(std::string serialNumber) {
  impl_->serialNumber = std::move(serialNumber);
}

void CommandEngine::setSampleRate(int rate) { impl_->setSampleRate(rate); }
void CommandEngine::setEyeMode(EyeMode mode) { impl_->eyeMode = mode; }
void CommandEngine::setEyeImageRate(double perSecond) { impl_->eyeCamera.setRate(perSecond); }
void CommandEngine::setEyeImageSize(int width, int height) {
  impl_->eyeCamera.setPictureSize(width, height);
}

void CommandEngine::setDataDirectory(std::filesystem::path directory) {
  impl_->settings.dataDirectory = std::move(directory);
  impl_->geometryStore.useFolder(impl_->settings.dataDirectory);
}

void CommandEngine::setOperationMode(OperationMode mode) {
  impl_->geometryStore.setOperationMode(mode);
}

void CommandEngine::setGazePath(std::vector<ScriptedFixation> path, GazePathStart start) {
  if (path.empty()) {
    impl_->script.reset();
  } else {
    impl_->script.emplace(std::move(path), start);
  }
}

void CommandEngine::setGazeSource(std::function<LiveGaze()> source) {
  impl_->liveGaze = std::move(source);
}

void CommandEngine::setEyeLossRates(EyeLossRates rates) {
  impl_->eyeLosses.setRates(rates);
  impl_->person.setOwnBlinks(!rates.blinksPerMinute);
}

void CommandEngine::setHeadPosition(std::optional<HeadPosition> position) {
  impl_->head.hold(position);
}
void CommandEngine::setGazeNoise(double sigmaPixels) { impl_->noise.setSigma(sigmaPixels); }

void CommandEngine::setGazeError(GazeError error) { impl_->calibration.setError(error); }
void CommandEngine::setScriptedCalibration(bool scripted) {
  impl_->calibration.setScripted(scripted);
}

std::optional<SceneEncoding> CommandEngine::sceneVideoEncoding() const {
  return impl_->sceneVideo.encoding();
}
std::uint64_t CommandEngine::sceneVideoGeneration() const { return impl_->sceneVideo.generation(); }

RecorderState CommandEngine::dataRecorderState() const { return impl_->dataRecorder.state(); }
RecorderState CommandEngine::videoRecorderState() const { return impl_->videoRecorder.state(); }

}  // namespace tiravo::sim
