// Where the eyes look, frame by frame: a seeded model of a person looking at
// a screen, or a path a test scripted.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "tiravo/sim/types.h"

namespace tiravo::sim {

struct GazePoint {
  double x = 0.0;  // screen pixels
  double y = 0.0;
  friend bool operator==(const GazePoint&, const GazePoint&) = default;
};

struct BinocularGaze {
  bool eyesOpen = true;
  GazePoint left;
  GazePoint right;
};

// Fixations with drift and tremor, saccades whose duration follows the main
// sequence with a bell-shaped (minimum-jerk) velocity profile, and blinks.
// Told to look at a target (a calibration or validation point), the person
// makes a saccade to it and fixates it, without blinks, until told otherwise.
class PersonGaze {
 public:
  PersonGaze(std::uint64_t seed, double screenWidth, double screenHeight);
  void setScreen(double width, double height);
  // A new target starts a saccade to it; none returns to free viewing.
  void lookAt(std::optional<GazePoint> target);
  BinocularGaze step(double dtSeconds);

 private:
  enum class Phase { Fixation, Saccade, Blink };

  double pixelsPerDegree() const { return width_ / kScreenWidthDegrees; }
  void beginFixation();
  void beginSaccadeOrBlink();
  void beginSaccade(GazePoint target);
  GazePoint chooseTarget();
  GazePoint clampToScreen(GazePoint point) const;

  static constexpr double kScreenWidthDegrees = 48.0;

  std::mt19937_64 random_;
  std::normal_distribution<double> unitNormal_{0.0, 1.0};
  double width_;
  double height_;
  Phase phase_ = Phase::Fixation;
  double phaseElapsed_ = 0.0;
  double phaseDuration_ = 0.0;
  GazePoint centre_;  // fixation centre, drifting
  GazePoint saccadeStart_;
  GazePoint saccadeTarget_;
  std::optional<GazePoint> target_;
};

// A test's path of fixations. Its clock starts at the first frame it sees;
// after the last fixation the eyes read as closed.
class ScriptedGaze {
 public:
  explicit ScriptedGaze(std::vector<ScriptedFixation> path);
  BinocularGaze at(std::int64_t timestampUs);

 private:
  std::vector<ScriptedFixation> path_;
  std::optional<std::int64_t> startUs_;
};

}  // namespace tiravo::sim
