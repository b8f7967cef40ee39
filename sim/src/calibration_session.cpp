#include "calibration_session.h"

#include <cmath>
#include <numbers>
#include <string>

#include "data_file.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

// Auto accept: the gaze must stay within this of where the fixation began
// for the accept time of the speed (parameter 3: 0 slow, 1 fast).
constexpr double kFixationRadiusDegrees = 0.75;
constexpr std::int64_t kSlowAcceptUs = 1'000'000;
constexpr std::int64_t kFastAcceptUs = 500'000;
// What a finished calibration leaves of the error, per eye: a random
// direction and a size in this range, or the scripted one.
constexpr double kMinResidualDegrees = 0.3;
constexpr double kMaxResidualDegrees = 0.6;
constexpr AngularOffset kScriptedResidualLeft{0.4, 0.3};
constexpr AngularOffset kScriptedResidualRight{-0.4, 0.3};
// The spread of the mean gaze of a validation fixation (precision), per axis.
constexpr double kValidationNoiseDegrees = 0.1;
// The person looks at a validation point about as long as a client shows it.
constexpr std::int64_t kValidationLookUs = 1'500'000;
constexpr std::int64_t kMaxPixel = 100'000;
constexpr std::size_t kMaxCalibrationFileBytes = 4096;

struct ReportedEyes {
  bool left = true;
  bool right = false;
};

// The eyes a validation reply carries, in the layout a client reads by the
// tracked eye it knows: LYN trackers name it with "ET_BIN" and report both
// eyes when both are tracked; the others name it with the samples' eye
// indicator and report one set of values, the left eye's when both are tracked.
ReportedEyes validationEyes(const CalibrationSession::Surroundings& around) {
  const bool flexEyeWords = around.version.atLeast(2, 10, 9);
  switch (around.eyeMode) {
    case EyeMode::MonocularLeft:
      return {true, false};
    case EyeMode::MonocularRight:
      return {false, true};
    case EyeMode::FlexLeft:
      if (around.device.isLyn() && flexEyeWords) return {true, false};
      break;
    case EyeMode::FlexRight:
      if (around.device.isLyn() && flexEyeWords) return {false, true};
      break;
    default:
      break;
  }
  return {true, around.device.isLyn()};
}

GazePoint mean(GazePoint sum, int count) {
  return {sum.x / static_cast<double>(count), sum.y / static_cast<double>(count)};
}

// The point counts of "ET_CAL": those of the layouts, and 0 and 1.
bool isCalibrationCount(int count) {
  return count == 0 || count == 1 || isCalibrationPointCount(count);
}

std::optional<std::int64_t> integerAt(const std::vector<std::string_view>& words,
                                      std::size_t index) {
  return index < words.size() ? wire::parseInteger(words[index]) : std::nullopt;
}

}  // namespace

std::span<const CommandWord<CalibrationSession>> CalibrationSession::words() {
  static constexpr CommandWord<CalibrationSession> kWords[] = {
      {"ET_CAL", &CalibrationSession::start},    {"ET_ACC", &CalibrationSession::accept},
      {"ET_BRK", &CalibrationSession::abort},    {"ET_PNT", &CalibrationSession::movePoint},
      {"ET_DEF", &CalibrationSession::restoreDefaults}, {"ET_CPA", &CalibrationSession::parameter},
      {"ET_VLX", &CalibrationSession::validate}, {"ET_SAC", &CalibrationSession::save},
      {"ET_LOC", &CalibrationSession::load},
  };
  return kWords;
}

CalibrationSession::CalibrationSession(Setup setup)
    : setup_(std::move(setup)), calibration_(setup_.error), random_(setup_.seed) {}

void CalibrationSession::log(std::string_view line) const {
  if (setup_.log) setup_.log(line);
}

bool CalibrationSession::pointsFromProfile(const DeviceIdentity& device) const {
  return profilePoints_ && device.isLyn();
}

// A 1-point calibration takes the first point of the 5-point layout (the
// centre); points moved with "ET_PNT" replace those of the screen layout.
std::vector<CalibrationPoint> CalibrationSession::pointsFor(int count,
                                                            const Surroundings& around) const {
  const bool fromProfile = pointsFromProfile(around.device);
  const int layoutCount = count == 1 ? 5 : count;
  std::vector<Point> layout =
      count == 0 ? std::vector<Point>{}
      : fromProfile
          ? profilePoints_(layoutCount)
          : defaultCalibrationPoints(layoutCount, around.screen.width, around.screen.height);
  if (count == 1 && !layout.empty()) layout.resize(1);
  std::vector<CalibrationPoint> points;
  for (const Point& point : layout) {
    const int number = static_cast<int>(points.size()) + 1;
    const auto moved = movedPoints_.find(number);
    points.push_back(!fromProfile && moved != movedPoints_.end()
                         ? moved->second
                         : CalibrationPoint{number, point.x, point.y});
  }
  return points;
}

AngularOffset CalibrationSession::residual(Eye eye) {
  if (scripted_) return eye == Eye::Left ? kScriptedResidualLeft : kScriptedResidualRight;
  std::uniform_real_distribution<double> size(kMinResidualDegrees, kMaxResidualDegrees);
  std::uniform_real_distribution<double> direction(0.0, 2.0 * std::numbers::pi);
  const double degrees = size(random_);
  const double angle = direction(random_);
  return {degrees * std::cos(angle), degrees * std::sin(angle)};
}

// "ET_CAL n": the reply, the points ("ET_PNT" each) and the first point
// ("ET_CHG"); a 0-point calibration returns to the tracker's default eye
// model, the uncalibrated one, and finishes at once. A new "ET_CAL" during a
// calibration starts it again.
void CalibrationSession::start(std::string_view arguments, Replies& replies) {
  const Surroundings around = setup_.surroundings();
  const auto count = integerAt(wire::tokens(arguments), 0);
  if (!count || !isCalibrationCount(static_cast<int>(*count))) {
    log("ET_CAL: expects 0, 1, 2, 5, 9 or 13 points");
    return;
  }
  const int n = static_cast<int>(*count);
  if ((n == 13 && around.device.isLyn()) || (n == 2 && around.device.kind == DeviceKind::Orm)) {
    log("ET_CAL: this tracker does not calibrate with " + std::to_string(n) + " points");
    return;
  }
  auto points = pointsFor(n, around);
  if (points.size() != static_cast<std::size_t>(n)) {
    log("ET_CAL: no " + std::to_string(n) + " calibration points");
    return;
  }
  std::string reply = "ET_CAL";
  wire::appendInteger(reply, n);
  replies.push_back(std::move(reply));
  for (const CalibrationPoint& point : points) {
    std::string line = "ET_PNT";
    for (const int value : {point.number, point.x, point.y}) wire::appendInteger(line, value);
    replies.push_back(std::move(line));
  }
  run_.emplace(Run{std::move(points), 0, {}, std::nullopt});
  if (n == 0) {
    finish(replies);
    return;
  }
  std::string change = "ET_CHG";
  wire::appendInteger(change, run_->points.front().number);
  replies.push_back(std::move(change));
}

void CalibrationSession::accept(std::string_view, Replies& replies) {
  if (!run_) {
    log("ET_ACC: no calibration runs");
    return;
  }
  acceptCurrent(replies);
}

// Takes where the eyes looked during the fixation of the current point (the
// point itself when the camera saw no fixation, and always when scripted)
// and moves on to the next point, or finishes.
void CalibrationSession::acceptCurrent(Replies& replies) {
  Run& run = *run_;
  const CalibrationPoint& shown = run.points[run.current];
  const GazePoint point{static_cast<double>(shown.x), static_cast<double>(shown.y)};
  CalibrationSample sample{point, point, point};
  if (!scripted_ && run.fixation && run.fixation->samples > 0) {
    sample.left = mean(run.fixation->sumLeft, run.fixation->samples);
    sample.right = mean(run.fixation->sumRight, run.fixation->samples);
  }
  run.accepted.push_back(sample);
  run.fixation.reset();
  replies.emplace_back("ET_ACC");
  if (++run.current < run.points.size()) {
    std::string change = "ET_CHG";
    wire::appendInteger(change, run.points[run.current].number);
    replies.push_back(std::move(change));
  } else {
    finish(replies);
  }
}

// "ET_CSP points left right": the number of points and the mean error of
// the new calibration at its points, per eye, in degrees; then "ET_FIN".
void CalibrationSession::finish(Replies& replies) {
  const ScreenGeometry screen = setup_.surroundings().screen;
  const std::vector<CalibrationSample> accepted = std::move(run_->accepted);
  run_.reset();
  if (accepted.empty()) {
    calibration_.reset();
  } else {
    const AngularOffset left = residual(Eye::Left);
    calibration_.calibrate(accepted, screen, left, residual(Eye::Right));
  }
  std::string result = "ET_CSP";
  wire::appendInteger(result, static_cast<std::int64_t>(accepted.size()));
  for (const Eye eye : {Eye::Left, Eye::Right}) {
    double sum = 0.0;
    for (const CalibrationSample& sample : accepted) {
      const GazePoint reported = calibration_.report(sample.point, eye, screen);
      const AngularOffset error =
          screen.separation(reported.x, reported.y, sample.point.x, sample.point.y);
      sum += std::hypot(error.x, error.y);
    }
    wire::appendNumber(result, accepted.empty() ? 0.0 : sum / static_cast<double>(accepted.size()),
                       3);
  }
  replies.push_back(std::move(result));
  replies.emplace_back("ET_FIN");
}

// An abort keeps the calibration the tracker had; answered also when no
// calibration runs.
void CalibrationSession::abort(std::string_view, Replies& replies) {
  run_.reset();
  replies.emplace_back("ET_BRK");
}

// "ET_PNT n x y" moves point n (1..13) of the screen layout, from the next
// calibration on, and answers with the point. LYN trackers whose points come
// from their geometry profile move them there instead.
void CalibrationSession::movePoint(std::string_view arguments, Replies& replies) {
  const auto words = wire::tokens(arguments);
  const auto number = integerAt(words, 0);
  const auto x = integerAt(words, 1);
  const auto y = integerAt(words, 2);
  if (!number || !x || !y || *number < 1 || *number > 13 || *x < 0 || *y < 0 || *x > kMaxPixel ||
      *y > kMaxPixel) {
    log("ET_PNT: expects a point 1..13 and x, y in pixels");
    return;
  }
  if (pointsFromProfile(setup_.surroundings().device)) {
    log("ET_PNT: the points of this tracker are those of its geometry profile");
    return;
  }
  const CalibrationPoint point{static_cast<int>(*number), static_cast<int>(*x),
                               static_cast<int>(*y)};
  movedPoints_[point.number] = point;
  std::string reply = "ET_PNT";
  for (const int value : {point.number, point.x, point.y}) wire::appendInteger(reply, value);
  replies.push_back(std::move(reply));
}

void CalibrationSession::restoreDefaults(std::string_view, Replies&) { movedPoints_.clear(); }

// "ET_CPA p" reports parameter 2 (auto accept) or 3 (speed); "ET_CPA p v"
// sets it to 0 or 1. Either way the reply is "ET_CPA p v" with the value in force.
void CalibrationSession::parameter(std::string_view arguments, Replies& replies) {
  const auto words = wire::tokens(arguments);
  const auto number = integerAt(words, 0);
  const auto value = integerAt(words, 1);
  const bool validValue = words.size() < 2 || (value && (*value == 0 || *value == 1));
  if (!number || (*number != 2 && *number != 3) || !validValue) {
    log("ET_CPA: parameter 2 or 3, value 0 or 1");
    return;
  }
  bool& setting = *number == 2 ? autoAccept_ : fast_;
  if (value) setting = *value == 1;
  std::string reply = "ET_CPA";
  wire::appendInteger(reply, *number);
  wire::appendInteger(reply, setting ? 1 : 0);
  replies.push_back(std::move(reply));
}

// "ET_VLX x y": the person looks at (x, y); the reply carries, per reported
// eye, the measured gaze (pixels) and its deviation from the point on each
// axis (degrees of visual angle).
void CalibrationSession::validate(std::string_view arguments, Replies& replies) {
  const auto words = wire::tokens(arguments);
  const auto x = words.size() >= 2 ? wire::parseNumber(words[0]) : std::nullopt;
  const auto y = words.size() >= 2 ? wire::parseNumber(words[1]) : std::nullopt;
  if (!x || !y || std::fabs(*x) > kMaxPixel || std::fabs(*y) > kMaxPixel) {
    log("ET_VLX: expects x and y in pixels");
    return;
  }
  const Surroundings around = setup_.surroundings();
  const ScreenGeometry& screen = around.screen;
  const GazePoint point{*x, *y};
  validationPoint_ = point;
  validationLookUntilUs_ = around.nowUs + kValidationLookUs;

  std::normal_distribution<double> noise(0.0, scripted_ ? 0.0 : kValidationNoiseDegrees);
  const auto measure = [&](Eye eye, std::string& reply) {
    const GazePoint looked{screen.pixelX(screen.degreesX(point.x) + noise(random_)),
                           screen.pixelY(screen.degreesY(point.y) + noise(random_))};
    const GazePoint gaze = calibration_.report(looked, eye, screen);
    const AngularOffset deviation = screen.separation(gaze.x, gaze.y, point.x, point.y);
    wire::appendNumber(reply, gaze.x, 1);
    wire::appendNumber(reply, gaze.y, 1);
    wire::appendNumber(reply, deviation.x, 3);
    wire::appendNumber(reply, deviation.y, 3);
  };
  const ReportedEyes eyes = validationEyes(around);
  std::string reply = "ET_VLX";
  if (eyes.left) measure(Eye::Left, reply);
  if (eyes.right) measure(Eye::Right, reply);
  replies.push_back(std::move(reply));
}

// "ET_SAC name" saves the calibration state as the file `name` in the data
// folder (replacing one of that name); "ET_LOC name" loads it. A name that a
// data file could not have, or a missing or unreadable file, gets no reply.
void CalibrationSession::save(std::string_view arguments, Replies& replies) {
  const std::string_view name = wire::trimBlanks(arguments);
  const SaveOutcome outcome =
      saveClientFile(setup_.dataFolder(), name, renderCalibrationFile(calibration_.correction()), true);
  log("ET_SAC " + wire::singleLine(name) + ": " + std::string(saveOutcomeText(outcome)));
  if (outcome == SaveOutcome::Saved) replies.emplace_back("ET_SAC");
}

void CalibrationSession::load(std::string_view arguments, Replies& replies) {
  const std::string_view name = wire::trimBlanks(arguments);
  const auto text = readFile(setup_.dataFolder(), name, kMaxCalibrationFileBytes);
  const auto correction = text ? parseCalibrationFile(*text) : std::nullopt;
  if (!correction) {
    log("ET_LOC " + wire::singleLine(name) + ": no calibration file of that name");
    return;
  }
  calibration_.restore(*correction);
  replies.emplace_back("ET_LOC");
}

std::optional<GazePoint> CalibrationSession::gazeTarget(std::int64_t nowUs) const {
  if (scripted_) return std::nullopt;
  if (run_ && run_->current < run_->points.size()) {
    const CalibrationPoint& point = run_->points[run_->current];
    return GazePoint{static_cast<double>(point.x), static_cast<double>(point.y)};
  }
  if (validationPoint_ && nowUs < validationLookUntilUs_) return validationPoint_;
  return std::nullopt;
}

void CalibrationSession::observe(std::int64_t timestampUs, const BinocularGaze& truth,
                                 Replies& out) {
  if (!run_ || scripted_) return;
  if (!truth.eyesOpen) {
    run_->fixation.reset();
    return;
  }
  const ScreenGeometry screen = setup_.surroundings().screen;
  const GazePoint gaze{(truth.left.x + truth.right.x) / 2.0, (truth.left.y + truth.right.y) / 2.0};
  std::optional<Fixation>& fixation = run_->fixation;
  if (fixation) {
    const AngularOffset away =
        screen.separation(gaze.x, gaze.y, fixation->anchor.x, fixation->anchor.y);
    if (std::hypot(away.x, away.y) > kFixationRadiusDegrees) fixation.reset();
  }
  if (!fixation) fixation = Fixation{timestampUs, gaze, {}, {}, 0};
  fixation->sumLeft = {fixation->sumLeft.x + truth.left.x, fixation->sumLeft.y + truth.left.y};
  fixation->sumRight = {fixation->sumRight.x + truth.right.x, fixation->sumRight.y + truth.right.y};
  ++fixation->samples;
  const std::int64_t acceptUs = fast_ ? kFastAcceptUs : kSlowAcceptUs;
  if (autoAccept_ && timestampUs - fixation->startUs >= acceptUs) acceptCurrent(out);
}

}  // namespace tiravo::sim
