#include "tiravo/sim/command_engine.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine_impl.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

// One handler per command word; later features add their words here.
constexpr std::pair<std::string_view, EngineState::Handler> kHandlers[] = {
    {"ET_PNG", &EngineState::ping},
    {"ET_INF", &EngineState::systemInfo},
    {"ET_SRT", &EngineState::frameRate},
    {"ET_HDR", &EngineState::headBox},
    {"ET_QUT", &EngineState::quit},
    {"ET_FRM", &EngineState::sampleFormat},
    {"ET_STR", &EngineState::startSamples},
    {"ET_EST", &EngineState::stopSamples},
    {"ET_FIX", &EngineState::startFixations},
    {"ET_EFX", &EngineState::stopFixations},
    {"ET_GST", &EngineState::trackingState},
    {"ET_PDI", &EngineState::precision},
    {"ET_BIN", &EngineState::binocularMode},
    {"ET_PHP", &EngineState::highPerformance},
    {"ET_CSZ", &EngineState::screenSize},
    {"ET_SFT", &EngineState::trackingParameter},
    // "ET_SIM"/"ET_EIM" (eye camera) and "ET_SSV"/"ET_ESV" (scene video): components.
    {"ET_QRS", &EngineState::recorderState},
    {"ET_REC", &EngineState::startRecording},
    {"ET_VRE", &EngineState::startVideoRecording},
    {"ET_STP", &EngineState::stopRecording},
    {"ET_VST", &EngineState::stopVideoRecording},
    {"ET_PSE", &EngineState::pauseRecording},
    {"ET_CNT", &EngineState::continueRecording},
    {"ET_CLR", &EngineState::clearRecording},
    {"ET_VCL", &EngineState::clearVideoRecording},
    {"ET_SAV", &EngineState::saveData},
    {"ET_VSV", &EngineState::saveVideo},
    {"ET_REM", &EngineState::remark},
};

// The words that a component of the engine handles.
using ComponentHandler = void (*)(EngineState&, std::string_view, EngineState::Replies&);
constexpr std::pair<std::string_view, ComponentHandler> kComponentHandlers[] = {
    {"ET_SRP", &componentHandler<&EngineState::geometryStore, &GeometryStore::handle>},
    {"ET_CAL", &componentHandler<&EngineState::calibration, &CalibrationSession::start>},
    {"ET_ACC", &componentHandler<&EngineState::calibration, &CalibrationSession::accept>},
    {"ET_BRK", &componentHandler<&EngineState::calibration, &CalibrationSession::abort>},
    {"ET_PNT", &componentHandler<&EngineState::calibration, &CalibrationSession::movePoint>},
    {"ET_DEF", &componentHandler<&EngineState::calibration, &CalibrationSession::restoreDefaults>},
    {"ET_CPA", &componentHandler<&EngineState::calibration, &CalibrationSession::parameter>},
    {"ET_VLX", &componentHandler<&EngineState::calibration, &CalibrationSession::validate>},
    {"ET_SAC", &componentHandler<&EngineState::calibration, &CalibrationSession::save>},
    {"ET_LOC", &componentHandler<&EngineState::calibration, &CalibrationSession::load>},
    {"ET_SSV", &componentHandler<&EngineState::sceneVideo, &SceneVideoSwitch::start>},
    {"ET_ESV", &componentHandler<&EngineState::sceneVideo, &SceneVideoSwitch::stop>},
    {"ET_SIM", &componentHandler<&EngineState::eyeCamera, &EyeCamera::start>},
    {"ET_EIM", &componentHandler<&EngineState::eyeCamera, &EyeCamera::stop>},
};

EngineState::Handler handlerOf(std::string_view word) {
  for (const auto& [candidate, handler] : kHandlers) {
    if (candidate == word) return handler;
  }
  return nullptr;
}

ComponentHandler componentHandlerOf(std::string_view word) {
  for (const auto& [candidate, handler] : kComponentHandlers) {
    if (candidate == word) return handler;
  }
  return nullptr;
}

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
  if (command) {
    if (const ComponentHandler handler = componentHandlerOf(command->word)) {
      handler(*impl_, command->arguments, replies);
      return;
    }
  }
  const EngineState::Handler handler = command ? handlerOf(command->word) : nullptr;
  if (handler == nullptr) {
    impl_->log("ignored a datagram without a known command word");
    return;
  }
  (impl_.get()->*handler)(command->arguments, replies);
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
