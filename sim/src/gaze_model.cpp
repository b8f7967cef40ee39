#include "gaze_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

}  // namespace

PersonGaze::PersonGaze(std::uint64_t seed, double screenWidth, double screenHeight)
    : random_(seed), width_(screenWidth), height_(screenHeight) {
  centre_ = {width_ / 2.0, height_ / 2.0};
  beginFixation();
}

void PersonGaze::setScreen(double width, double height) {
  width_ = width;
  height_ = height;
  centre_ = clampToScreen(centre_);
}

GazePoint PersonGaze::clampToScreen(GazePoint point) const {
  return {std::clamp(point.x, 0.0, width_), std::clamp(point.y, 0.0, height_)};
}

void PersonGaze::beginFixation() {
  std::lognormal_distribution<double> duration(std::log(0.25), 0.4);
  phase_ = Phase::Fixation;
  phaseElapsed_ = 0.0;
  phaseDuration_ = std::clamp(duration(random_), 0.1, 2.0);
}

GazePoint PersonGaze::chooseTarget() {
  std::gamma_distribution<double> amplitude(2.0, 3.0);
  std::uniform_real_distribution<double> direction(0.0, 2.0 * std::numbers::pi);
  const double marginX = width_ * 0.05;
  const double marginY = height_ * 0.05;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const double degrees = std::clamp(amplitude(random_), 0.5, 30.0);
    const double angle = direction(random_);
    const GazePoint target{centre_.x + degrees * pixelsPerDegree() * std::cos(angle),
                           centre_.y + degrees * pixelsPerDegree() * std::sin(angle)};
    if (target.x > marginX && target.x < width_ - marginX && target.y > marginY &&
        target.y < height_ - marginY) {
      return target;
    }
  }
  return {width_ / 2.0, height_ / 2.0};
}

void PersonGaze::lookAt(std::optional<GazePoint> target) {
  if (target) target = clampToScreen(*target);
  if (target == target_) return;
  target_ = target;
  if (target_) {
    beginSaccade(*target_);
  } else {
    beginFixation();
  }
}

void PersonGaze::beginSaccadeOrBlink() {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  phaseElapsed_ = 0.0;
  if (unit(random_) < kBlinkProbability) {
    phase_ = Phase::Blink;
    phaseDuration_ = 0.1 + 0.2 * unit(random_);
    return;
  }
  beginSaccade(chooseTarget());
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
      if (phaseElapsed_ >= phaseDuration_) beginFixation();
      break;
    }
    case Phase::Blink:
      if (phaseElapsed_ >= phaseDuration_) {
        beginFixation();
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

ScriptedGaze::ScriptedGaze(std::vector<ScriptedFixation> path) : path_(std::move(path)) {}

BinocularGaze ScriptedGaze::at(std::int64_t timestampUs) {
  if (!startUs_) startUs_ = timestampUs;
  std::int64_t elapsedUs = timestampUs - *startUs_;
  for (const ScriptedFixation& fixation : path_) {
    const std::int64_t lengthUs =
        std::chrono::duration_cast<std::chrono::microseconds>(fixation.duration).count();
    if (elapsedUs < lengthUs) {
      const GazePoint point{fixation.x, fixation.y};
      return {fixation.eyesOpen, point, point};
    }
    elapsedUs -= lengthUs;
  }
  return {false, {}, {}};
}

}  // namespace tiravo::sim
