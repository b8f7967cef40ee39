// Where the eyes look, frame by frame: a seeded model of a person looking at
// a screen, or a path a test scripted.
#pragma once

#include <cstddef>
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

// A person doing a task on the screen: each trial begins with a fixation
// of the screen's centre (a fixation cross), then visits two to four places
// of a 3 x 3 grid over the screen (at 15 %, 50 % and 85 % across and down),
// one to two fixations at each, and returns to the centre; the places come
// from a shuffled deck, so that every region is visited within a few
// trials. Fixations carry drift and tremor, saccades follow the main
// sequence with a bell-shaped (minimum-jerk) velocity profile, and the
// person blinks now and then. Told to look at a target (a calibration or
// validation point), the person makes a saccade to it and fixates it,
// without blinks, until told otherwise.
class PersonGaze {
 public:
  PersonGaze(std::uint64_t seed, double screenWidth, double screenHeight);
  void setScreen(double width, double height);
  // A new target starts a saccade to it; none returns to free viewing.
  void lookAt(std::optional<GazePoint> target);
  // Whether the person blinks by itself (on at start).
  void setOwnBlinks(bool on) { ownBlinks_ = on; }
  BinocularGaze step(double dtSeconds);

 private:
  enum class Phase { Fixation, Saccade, Blink };
  // One fixation of the plan, in fractions of the screen's width and height.
  struct Stop {
    double x = 0.5;
    double y = 0.5;
    double seconds = 0.25;
  };

  double pixelsPerDegree() const { return width_ / kScreenWidthDegrees; }
  void beginFixation(double seconds);
  void beginSaccadeOrBlink();
  void beginSaccade(GazePoint target);
  void planTrial();
  double fixationSeconds(double median, double longest);
  GazePoint clampToScreen(GazePoint point) const;

  static constexpr double kScreenWidthDegrees = 48.0;

  std::mt19937_64 random_;
  std::normal_distribution<double> unitNormal_{0.0, 1.0};
  double width_;
  double height_;
  bool ownBlinks_ = true;
  Phase phase_ = Phase::Fixation;
  double phaseElapsed_ = 0.0;
  double phaseDuration_ = 0.0;
  GazePoint centre_;  // fixation centre, drifting
  GazePoint saccadeStart_;
  GazePoint saccadeTarget_;
  double nextFixationSeconds_ = 0.25;
  std::optional<GazePoint> target_;
  std::vector<Stop> plan_;       // the fixations still to come, last first
  std::vector<int> placesDeck_;  // grid places not yet visited, last first
};

// A test's path of fixations. Its clock starts at the first frame it sees;
// after the last fixation the eyes read as closed.
class ScriptedGaze {
 public:
  explicit ScriptedGaze(std::vector<ScriptedFixation> path,
                        GazePathStart start = GazePathStart::NextFrame);
  BinocularGaze at(std::int64_t timestampUs);
  // A client started the sample stream: a path that starts with each stream
  // starts over with the next frame.
  void streamStarted();

 private:
  std::vector<ScriptedFixation> path_;
  GazePathStart start_;
  std::optional<std::int64_t> startUs_;
  // Where the last frame was: frames come in time order, so a long path
  // (a file's) is walked once, not searched from its start at every frame.
  std::size_t index_ = 0;
  std::int64_t indexStartUs_ = 0;  // elapsed time at which path_[index_] began
};

}  // namespace tiravo::sim
