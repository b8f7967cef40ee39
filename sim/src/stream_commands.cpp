// The data streams: sample format and stream switches, fixation detection,
// eye tracking run and pause, and what each camera frame produces.
#include "engine_impl.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

// Longer minimum durations would make the search window grow without use.
constexpr std::int64_t kMaxMinimumDurationMs = 10'000;

// One eye's fixation event, as streamed and recorded.
struct EyeFixationEvent {
  char eye;
  FixationEvent event;
};

// Each eye's detector sees that eye's gaze only: an eye the frame does not
// carry, or a closed one, ends its fixation. Left eye first.
std::vector<EyeFixationEvent> fixationEvents(EyeFixationDetectors& detectors,
                                             const FrameMeasurement& frame) {
  std::vector<EyeFixationEvent> events;
  const auto detect = [&](char eye, FixationDetector& detector, const EyeMeasurement& measured) {
    for (const FixationEvent& event :
         detector.addSample(frame.timestampUs, measured.valid, measured.gazeX, measured.gazeY)) {
      events.push_back({eye, event});
    }
  };
  detect('l', detectors.left, frame.left);
  detect('r', detectors.right, frame.right);
  return events;
}

// " eye start [end duration] x y": the fields of the stream's "ET_FIX" and
// "ET_EFX"; `withEnd` writes end and duration for a start event too, as 0.
void appendFixationFields(std::string& text, const EyeFixationEvent& fixation, bool withEnd) {
  const FixationEvent& event = fixation.event;
  const bool end = event.kind == FixationEvent::Kind::End;
  text.push_back(' ');
  text.push_back(fixation.eye);
  wire::appendInteger(text, event.startUs);
  if (end || withEnd) {
    wire::appendInteger(text, end ? event.endUs : 0);
    wire::appendInteger(text, end ? event.endUs - event.startUs : 0);
  }
  wire::appendNumber(text, event.x, 2);
  wire::appendNumber(text, event.y, 2);
}

std::string fixationDatagram(const EyeFixationEvent& fixation) {
  std::string text = fixation.event.kind == FixationEvent::Kind::Start ? "ET_FIX" : "ET_EFX";
  appendFixationFields(text, fixation, false);
  return text;
}

// What the eye camera sees: both eyes, open or not, whatever eyes the
// sample carries. An open eye's pupil is where the sample puts it.
EyeScene eyeScene(const EyeCameraView& view, const HeadState& head, const BinocularGaze& gaze) {
  EyeScene scene;
  scene.cameraWidth = view.device.cameraWidth();
  scene.cameraHeight = view.device.cameraHeight();
  const GazePoint ahead{view.screenWidth / 2, view.screenHeight / 2};
  const auto seen = [&](GazePoint looked, int side) {
    const EyeMeasurement eye = measureEye(view, head, looked, true, side);
    const EyeMeasurement rest = measureEye(view, head, ahead, true, side);
    SeenEye out;
    out.open = gaze.eyesOpen;
    out.pupilX = eye.pupilX;
    out.pupilY = eye.pupilY;
    out.restX = rest.pupilX;
    out.restY = rest.pupilY;
    out.pupilDiameter = eye.diameterX;
    out.pixelsPerMm = eye.diameterX / eye.pupilDiameterMm;
    return out;
  };
  scene.left = seen(gaze.left, -1);
  scene.right = seen(gaze.right, +1);
  return scene;
}

}  // namespace

std::span<const CommandWord<EngineState>> EngineState::streamWords() {
  static constexpr CommandWord<EngineState> kWords[] = {
      {"ET_FRM", &EngineState::sampleFormat},   {"ET_STR", &EngineState::startSamples},
      {"ET_EST", &EngineState::stopSamples},    {"ET_FIX", &EngineState::startFixations},
      {"ET_EFX", &EngineState::stopFixations},  {"ET_GST", &EngineState::trackingState},
  };
  return kWords;
}

void EngineState::sampleFormat(std::string_view arguments, Replies&) {
  auto fields = parseFieldList(arguments);
  if (!fields) {
    log("ET_FRM: not a field list, format kept");
    return;
  }
  streamFields = std::move(*fields);
}

void EngineState::startSamples(std::string_view, Replies&) {
  streamingSamples = true;
  if (script) script->streamStarted();
}

void EngineState::stopSamples(std::string_view, Replies&) { streamingSamples = false; }

void EngineState::startFixations(std::string_view arguments, Replies&) {
  const auto words = wire::tokens(arguments);
  const auto minimum = words.size() >= 2 ? wire::parseInteger(words[0]) : std::nullopt;
  const auto dispersion = words.size() >= 2 ? wire::parseInteger(words[1]) : std::nullopt;
  if (!minimum || !dispersion || *minimum < 0 || *dispersion < 0) {
    log("ET_FIX: needs a minimum duration and a maximum dispersion, both 0 or more");
    return;
  }
  const std::int64_t minimumMs = std::min(*minimum, kMaxMinimumDurationMs);
  const FixationDetector detector(minimumMs * 1000, static_cast<double>(*dispersion));
  fixations.emplace(EyeFixationDetectors{detector, detector});
}

void EngineState::stopFixations(std::string_view, Replies&) { fixations.reset(); }

// Pausing stops the camera frames: no samples, no recording, and a fixation
// in progress ends with the last frame.
void EngineState::trackingState(std::string_view arguments, Replies& replies) {
  const auto words = wire::tokens(arguments);
  if (words.empty() || (words[0] != "RUN" && words[0] != "PAUSE")) {
    log("ET_GST: expects RUN or PAUSE");
    return;
  }
  const bool run = words[0] == "RUN";
  if (run != trackingRunning) {
    if (!run && lastFrameUs) {
      FrameMeasurement closed;  // both eyes invalid
      closed.timestampUs = *lastFrameUs;
      reportFixations(closed, replies);
    }
    trackingRunning = run;
    lastFrameUs.reset();
    ++scheduleGeneration;
  }
  replies.push_back(run ? "ET_GST RUN" : "ET_GST PAUSE");
}

// Streams the frame's fixation events and records them with the samples.
void EngineState::reportFixations(const FrameMeasurement& frame, Replies& out) {
  if (!fixations) return;
  for (const EyeFixationEvent& fixation : fixationEvents(*fixations, frame)) {
    out.push_back(fixationDatagram(fixation));
    if (dataRecorder.taking()) {
      std::string columns;
      wire::appendInteger(columns, frame.timestampUs);
      appendFixationFields(columns, fixation, true);
      dataRecorder.addFixation(frame.timestampUs, std::move(columns));
    }
  }
}

void EngineState::produceFrame(std::int64_t timestampUs, Replies& out) {
  if (!trackingRunning) return;
  const double dt = lastFrameUs ? static_cast<double>(timestampUs - *lastFrameUs) / 1e6
                                : 1.0 / static_cast<double>(settings.sampleRate);
  lastFrameUs = timestampUs;
  // Where the eyes truly look (the person follows the calibration session's
  // points), and what the tracker makes of it in its calibration state.
  const ScreenGeometry screen{screenWidth, screenHeight};
  person.lookAt(calibration.gazeTarget(timestampUs));
  BinocularGaze looked;
  EyeLoss lost = eyeLosses.at(timestampUs);
  if (settings.gazeSource) {
    const LiveGaze live = settings.gazeSource();
    looked = {live.eyesOpen, {live.x, live.y}, {live.x, live.y}};
    lost.left = lost.left || live.leftLost;
    lost.right = lost.right || live.rightLost;
  } else {
    looked = script ? script->at(timestampUs) : person.step(dt);
  }
  if (lost.blink) looked.eyesOpen = false;
  calibration.observe(timestampUs, looked, out);
  const BinocularGaze gaze = noise.apply(calibration.report(looked, screen));
  const HeadState headState = head.step(dt);

  FrameMeasurement frame;
  frame.timestampUs = timestampUs;
  frame.eyeIndicator = eyeIndicator();
  const EyeCameraView view{device, screenWidth, screenHeight,
                           device.kind == DeviceKind::LynOem && settings.version.atLeast(2, 10, 0)};
  // A lost eye is open but not found: it reads as a closed one.
  frame.left = measureEye(view, headState, gaze.left,
                          gaze.eyesOpen && !lost.left && frame.eyeIndicator != 'r', -1);
  frame.right = measureEye(view, headState, gaze.right,
                           gaze.eyesOpen && !lost.right && frame.eyeIndicator != 'l', +1);
  // Newer servers report each eye's validity (bit 0 left, bit 1 right);
  // older ones only whether any eye was found.
  frame.validity = settings.version.atLeast(2, 10, 4)
                       ? (frame.left.valid ? 1 : 0) | (frame.right.valid ? 2 : 0)
                       : (frame.left.valid || frame.right.valid ? 1 : 0);
  frame.planeNumber = planeNumber;
  frame.pupilPositionsTimes32 = !settings.version.atLeast(2, 10, 0);

  if (streamingSamples) {
    std::string sample = "ET_SPL";
    appendSampleFields(frame, streamFields, sample);
    out.push_back(std::move(sample));
  }
  // The frame's picture follows its sample.
  if (eyeCamera.streaming()) eyeCamera.observe(timestampUs, eyeScene(view, headState, gaze), out);
  if (dataRecorder.taking()) {
    std::string columns;
    appendRecordColumns(frame, recordFields, columns);
    dataRecorder.addSample(timestampUs, std::move(columns));
  }
  reportFixations(frame, out);
}

}  // namespace tiravo::sim
