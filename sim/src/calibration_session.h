// The calibration session: "ET_CAL" with its point sequence, accepts
// ("ET_ACC", or by itself after a stable fixation), aborts ("ET_BRK"), the
// points ("ET_PNT", "ET_DEF") and parameters ("ET_CPA"), validation
// ("ET_VLX") and stored calibrations ("ET_SAC", "ET_LOC"). It owns the gaze
// model's calibration state and tells the person where to look.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "calibration_layout.h"
#include "command_words.h"
#include "device.h"
#include "gaze_calibration.h"
#include "gaze_model.h"
#include "screen_geometry.h"
#include "tiravo/sim/types.h"

namespace tiravo::sim {

// A point of a calibration as its "ET_PNT" names it.
struct CalibrationPoint {
  int number = 0;  // 1 ..
  int x = 0;       // pixels of the calibration area
  int y = 0;
};

class CalibrationSession {
 public:
  using Replies = std::vector<std::string>;
  // What the session reads of the engine when it needs it.
  struct Surroundings {
    DeviceIdentity device;
    EyeMode eyeMode = EyeMode::Binocular;
    ServerVersion version;
    ScreenGeometry screen;  // the calibration area
    std::int64_t nowUs = 0;
  };
  // The points of a 2, 5, 9 or 13 point calibration, in order; none refuses it.
  using PointSource = std::function<std::vector<Point>(int count)>;

  struct Setup {
    std::uint64_t seed = 1;
    GazeError error = GazeError::typical();
    std::function<Surroundings()> surroundings;
    std::function<std::filesystem::path()> dataFolder;
    std::function<void(std::string_view)> log;
  };

  explicit CalibrationSession(Setup setup);

  // The handlers of the session's words, in the engine's word table.
  // The command words it handles, for the engine's word table.
  static std::span<const CommandWord<CalibrationSession>> words();
  void start(std::string_view arguments, Replies& replies);            // "ET_CAL"
  void accept(std::string_view arguments, Replies& replies);           // "ET_ACC"
  void abort(std::string_view arguments, Replies& replies);            // "ET_BRK"
  void movePoint(std::string_view arguments, Replies& replies);        // "ET_PNT"
  void restoreDefaults(std::string_view arguments, Replies& replies);  // "ET_DEF"
  void parameter(std::string_view arguments, Replies& replies);        // "ET_CPA"
  void validate(std::string_view arguments, Replies& replies);         // "ET_VLX"
  void save(std::string_view arguments, Replies& replies);             // "ET_SAC"
  void load(std::string_view arguments, Replies& replies);             // "ET_LOC"

  // LYN trackers take their points from `source` (their selected geometry
  // profile) from now on; the others keep the screen layout.
  void setProfilePoints(PointSource source) { profilePoints_ = std::move(source); }
  void setError(GazeError error) { calibration_.setError(error); }
  // Scripted: fixed residuals, no noise, and a person who never fixates a
  // point, so that only "ET_ACC" accepts one.
  void setScripted(bool scripted) { scripted_ = scripted; }

  // Where the person looks now: the point being calibrated, or for a while
  // the point of the last validation request; nothing for free viewing.
  std::optional<GazePoint> gazeTarget(std::int64_t nowUs) const;
  // One camera frame with where the eyes truly look: follows the fixation
  // on the current point and accepts the point when it has been stable long
  // enough (auto accept). Appends what to send.
  void observe(std::int64_t timestampUs, const BinocularGaze& truth, Replies& out);
  // The gaze the tracker reports for the true gaze.
  BinocularGaze report(const BinocularGaze& truth, const ScreenGeometry& screen) const {
    return calibration_.report(truth, screen);
  }

 private:
  // The fixation on the current point: gaze samples that stayed close to
  // the first one.
  struct Fixation {
    std::int64_t startUs = 0;
    GazePoint anchor;
    GazePoint sumLeft;
    GazePoint sumRight;
    int samples = 0;
  };
  struct Run {
    std::vector<CalibrationPoint> points;
    std::size_t current = 0;
    std::vector<CalibrationSample> accepted;
    std::optional<Fixation> fixation;
  };

  void acceptCurrent(Replies& replies);
  void finish(Replies& replies);
  bool pointsFromProfile(const DeviceIdentity& device) const;
  std::vector<CalibrationPoint> pointsFor(int count, const Surroundings& around) const;
  AngularOffset residual(Eye eye);
  void log(std::string_view line) const;

  Setup setup_;
  GazeCalibration calibration_;
  PointSource profilePoints_;
  std::map<int, CalibrationPoint> movedPoints_;  // by number, from "ET_PNT"
  bool autoAccept_ = true;                       // parameter 2
  bool fast_ = false;                            // parameter 3
  bool scripted_ = false;
  std::optional<Run> run_;
  std::optional<GazePoint> validationPoint_;
  std::int64_t validationLookUntilUs_ = 0;
  std::mt19937_64 random_;
};

}  // namespace tiravo::sim
