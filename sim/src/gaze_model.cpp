#include "gaze_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tiravo::sim {
namespace {

// Minimum-jerk position profile: 0 at the start, 1 at the end, with a
// bell-shaped velocity in between, as saccades show.
double minimumJerk(double tau) {
  tau = std::clamp(tau, 0.0, 1.0);
  return tau * tau * tau * (10.0 - 15.0 * tau + 6.0 * tau * tau);
}

// Saccade duration from its amplitude (the main sequence).
double saccadeSeconds(double amplitudeDegrees) { return (2.2 * amplitudeDegrees + 21.0) / 1000.0; }

constexpr double kDriftDegreesPerRootSecond = 0.25;
constexpr double kTremorDegrees = 0.03;
constexpr double kBlinkProbability = 0.08;  // per fixation: about one blink in 3 s
// Fixating a target, the gaze drifts around it and is pulled back (an
// Ornstein-Uhlenbeck process), as small corrective saccades do.
constexpr double kTargetPullSeconds = 0.3;
// The task's grid, in fractions of the screen; place 4 is the centre.
constexpr double kGridLines[3] = {0.15, 0.5, 0.85};
constexpr int kCentrePlace = 4;
// How far a fixation lands from its place, and a re-fixation from the
// first fixation at a place, in fractions of the screen.
constexpr double kLandingSpread = 0.03;
constexpr double kRefixationSpread = 0.04;

}  // namespace

PersonGaze::PersonGaze(std::uint64_t seed, double screenWidth, double screenHeight)
    : random_(seed), width_(screenWidth), height_(screenHeight) {
  // The first trial begins at its fixation cross, where the eyes already are.
  centre_ = {width_ / 2.0, height_ / 2.0};
  planTrial();
  const Stop first = plan_.back();
  plan_.pop_back();
  beginFixation(first.seconds);
}

void PersonGaze::setScreen(double width, double height) {
  width_ = width;
  height_ = height;
  centre_ = clampToScreen(centre_);
}

GazePoint PersonGaze::clampToScreen(GazePoint point) const {
  return {std::clamp(point.x, 0.0, width_), std::clamp(point.y, 0.0, height_)};
}

double PersonGaze::fixationSeconds(double median, double longest) {
  std::lognormal_distribution<double> duration(std::log(median), 0.35);
  return std::clamp(duration(random_), 0.1, longest);
}

void PersonGaze::beginFixation(double seconds) {
  phase_ = Phase::Fixation;
  phaseElapsed_ = 0.0;
  phaseDuration_ = seconds;
}

// One trial: the centre, then two to four places, each with one or two
// fixations. Stored last first, so that the next stop is at the back.
void PersonGaze::planTrial() {
  std::uniform_int_distribution<int> placeCount(2, 4);
  std::bernoulli_distribution refixate(0.4);
  std::normal_distribution<double> landing(0.0, kLandingSpread);
  std::normal_distribution<double> refixation(0.0, kRefixationSpread);
  std::vector<Stop> trial;
  trial.push_back(
      {0.5 + landing(random_) * 0.3, 0.5 + landing(random_) * 0.3, fixationSeconds(0.5, 0.8)});
  for (int count = placeCount(random_); count > 0; --count) {
    if (placesDeck_.empty()) {
      for (int place = 0; place < 9; ++place) {
        if (place != kCentrePlace) placesDeck_.push_back(place);
      }
      std::shuffle(placesDeck_.begin(), placesDeck_.end(), random_);
    }
    const int place = placesDeck_.back();
    placesDeck_.pop_back();
    const Stop first{kGridLines[place % 3] + landing(random_),
                     kGridLines[place / 3] + landing(random_), fixationSeconds(0.25, 0.6)};
    trial.push_back(first);
    if (refixate(random_)) {
      trial.push_back({first.x + refixation(random_), first.y + refixation(random_),
                       fixationSeconds(0.22, 0.6)});
    }
  }
  plan_.assign(trial.rbegin(), trial.rend());
}

void PersonGaze::lookAt(std::optional<GazePoint> target) {
  if (target) target = clampToScreen(*target);
  if (target == target_) return;
  target_ = target;
  if (target_) {
    beginSaccade(*target_);
  } else {
    // Back to the task, with a new trial.
    plan_.clear();
    beginFixation(fixationSeconds(0.25, 0.6));
  }
}

void PersonGaze::beginSaccadeOrBlink() {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  phaseElapsed_ = 0.0;
  if (ownBlinks_ && unit(random_) < kBlinkProbability) {
    phase_ = Phase::Blink;
    phaseDuration_ = 0.1 + 0.2 * unit(random_);
    return;
  }
  if (plan_.empty()) planTrial();
  const Stop next = plan_.back();
  plan_.pop_back();
  nextFixationSeconds_ = next.seconds;
  beginSaccade(clampToScreen({next.x * width_, next.y * height_}));
}

void PersonGaze::beginSaccade(GazePoint target) {
  phase_ = Phase::Saccade;
  phaseElapsed_ = 0.0;
  saccadeStart_ = centre_;
  saccadeTarget_ = target;
  const double degrees =
      std::hypot(saccadeTarget_.x - saccadeStart_.x, saccadeTarget_.y - saccadeStart_.y) /
      pixelsPerDegree();
  phaseDuration_ = saccadeSeconds(degrees);
}

BinocularGaze PersonGaze::step(double dtSeconds) {
  dtSeconds = std::clamp(dtSeconds, 0.0, 0.1);
  phaseElapsed_ += dtSeconds;
  switch (phase_) {
    case Phase::Fixation: {
      const double drift = kDriftDegreesPerRootSecond * pixelsPerDegree() * std::sqrt(dtSeconds);
      const double pull = target_ ? std::min(1.0, dtSeconds / kTargetPullSeconds) : 0.0;
      const GazePoint rest = target_ ? *target_ : centre_;
      centre_ =
          clampToScreen({centre_.x + (rest.x - centre_.x) * pull + drift * unitNormal_(random_),
                         centre_.y + (rest.y - centre_.y) * pull + drift * unitNormal_(random_)});
      if (!target_ && phaseElapsed_ >= phaseDuration_) beginSaccadeOrBlink();
      break;
    }
    case Phase::Saccade: {
      const double progress = minimumJerk(phaseElapsed_ / phaseDuration_);
      centre_ = {saccadeStart_.x + (saccadeTarget_.x - saccadeStart_.x) * progress,
                 saccadeStart_.y + (saccadeTarget_.y - saccadeStart_.y) * progress};
      if (phaseElapsed_ >= phaseDuration_) beginFixation(nextFixationSeconds_);
      break;
    }
    case Phase::Blink:
      if (phaseElapsed_ >= phaseDuration_) {
        // The eyes open where they closed; the planned saccade follows.
        beginFixation(0.1);
      } else {
        return {false, centre_, centre_};
      }
      break;
  }
  // Where each eye looks; the tracker's error per eye comes on top of this
  // (the calibration state, gaze_calibration.h).
  const double tremor = kTremorDegrees * pixelsPerDegree();
  const GazePoint left{centre_.x + tremor * unitNormal_(random_),
                       centre_.y + tremor * unitNormal_(random_)};
  const GazePoint right{centre_.x + tremor * unitNormal_(random_),
                        centre_.y + tremor * unitNormal_(random_)};
  return {true, left, right};
}

ScriptedGaze::ScriptedGaze(std::vector<ScriptedFixation> path, GazePathStart start)
    : path_(std::move(path)), start_(start) {}

void ScriptedGaze::streamStarted() {
  if (start_ != GazePathStart::EachStreamStart) return;
  startUs_.reset();
  index_ = 0;
  indexStartUs_ = 0;
}

BinocularGaze ScriptedGaze::at(std::int64_t timestampUs) {
  if (!startUs_) startUs_ = timestampUs;
  const std::int64_t elapsedUs = timestampUs - *startUs_;
  if (elapsedUs < indexStartUs_) {
    index_ = 0;
    indexStartUs_ = 0;
  }
  for (; index_ < path_.size(); ++index_) {
    const ScriptedFixation& fixation = path_[index_];
    const std::int64_t lengthUs = fixation.duration.count();
    if (elapsedUs - indexStartUs_ < lengthUs) {
      const GazePoint point{fixation.x, fixation.y};
      return {fixation.eyesOpen, point, point};
    }
    indexStartUs_ += lengthUs;
  }
  return {false, {}, {}};
}

}  // namespace tiravo::sim
