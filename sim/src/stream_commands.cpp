// The data streams: sample format and stream switches, fixation detection,
// eye tracking run and pause, and what each camera frame produces.
#include <cmath>

#include "engine_impl.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

// Longer minimum durations would make the search window grow without use.
constexpr std::int64_t kMaxMinimumDurationMs = 10'000;

// The gaze that fixation detection sees: the eye(s) the sample carries.
std::optional<GazePoint> detectionGaze(const FrameMeasurement& frame) {
  const bool left = frame.left.valid;
  const bool right = frame.right.valid;
  if (left && right) {
    return GazePoint{(frame.left.gazeX + frame.right.gazeX) / 2.0,
                     (frame.left.gazeY + frame.right.gazeY) / 2.0};
  }
  if (left) return GazePoint{frame.left.gazeX, frame.left.gazeY};
  if (right) return GazePoint{frame.right.gazeX, frame.right.gazeY};
  return std::nullopt;
}

std::string fixationDatagram(const FixationEvent& event, char eye) {
  std::string text = event.kind == FixationEvent::Kind::Start ? "ET_FIX " : "ET_EFX ";
  text.push_back(eye);
  wire::appendInteger(text, event.startUs);
  if (event.kind == FixationEvent::Kind::End) {
    wire::appendInteger(text, event.endUs);
    wire::appendInteger(text, event.endUs - event.startUs);
  }
  wire::appendNumber(text, event.x, 2);
  wire::appendNumber(text, event.y, 2);
  return text;
}

}  // namespace

void EngineState::sampleFormat(std::string_view arguments, Replies&) {
  auto fields = parseFieldList(arguments);
  if (!fields) {
    log("ET_FRM: not a field list, format kept");
    return;
  }
  streamFields = std::move(*fields);
}

void EngineState::startSamples(std::string_view, Replies&) { streamingSamples = true; }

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
  fixations.emplace(minimumMs * 1000, static_cast<double>(*dispersion));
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
    if (!run && fixations && lastFrameUs) {
      for (const FixationEvent& event : fixations->addSample(*lastFrameUs, false, 0.0, 0.0)) {
        replies.push_back(fixationDatagram(event, eyeIndicator()));
      }
    }
    trackingRunning = run;
    lastFrameUs.reset();
    ++scheduleGeneration;
  }
  replies.push_back(run ? "ET_GST RUN" : "ET_GST PAUSE");
}

void EngineState::produceFrame(std::int64_t timestampUs, Replies& out) {
  if (!trackingRunning) return;
  const double dt = lastFrameUs ? static_cast<double>(timestampUs - *lastFrameUs) / 1e6
                                : 1.0 / static_cast<double>(sampleRate);
  lastFrameUs = timestampUs;
  const BinocularGaze gaze = script ? script->at(timestampUs) : person.step(dt);
  const HeadState headState = head.step(dt);

  FrameMeasurement frame;
  frame.timestampUs = timestampUs;
  frame.eyeIndicator = eyeIndicator();
  const EyeCameraView view{device, screenWidth, screenHeight};
  frame.left =
      measureEye(view, headState, gaze.left, gaze.eyesOpen && frame.eyeIndicator != 'r', -1);
  frame.right =
      measureEye(view, headState, gaze.right, gaze.eyesOpen && frame.eyeIndicator != 'l', +1);
  // Newer servers report each eye's validity (bit 0 left, bit 1 right);
  // older ones only whether any eye was found.
  frame.validity = version.atLeast(2, 10, 4)
                       ? (frame.left.valid ? 1 : 0) | (frame.right.valid ? 2 : 0)
                       : (frame.left.valid || frame.right.valid ? 1 : 0);
  frame.planeNumber = planeNumber;
  frame.pupilPositionsTimes32 = !version.atLeast(2, 10, 0);

  if (streamingSamples) {
    std::string sample = "ET_SPL";
    appendSampleFields(frame, streamFields, sample);
    out.push_back(std::move(sample));
  }
  if (dataRecorder.taking()) {
    std::string fields;
    appendSampleFields(frame, recordFields, fields);
    dataRecorder.addSample(timestampUs, std::move(fields));
  }
  if (fixations) {
    const auto point = detectionGaze(frame);
    const auto events = fixations->addSample(timestampUs, point.has_value(), point ? point->x : 0.0,
                                             point ? point->y : 0.0);
    for (const FixationEvent& event : events) {
      out.push_back(fixationDatagram(event, frame.eyeIndicator));
    }
  }
}

}  // namespace tiravo::sim
