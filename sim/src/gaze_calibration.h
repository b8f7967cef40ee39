// The gaze model's calibration state: the gaze a tracker reports for where an
// eye truly looks. Before a calibration it carries the systematic error of
// the eye (offset and gain); a calibration learns a correction from the
// points the person looked at, which cancels that error up to a small
// residual. All of it works in degrees of visual angle, per axis.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gaze_model.h"
#include "screen_geometry.h"
#include "tiravo/sim/types.h"

namespace tiravo::sim {

enum class Eye { Left, Right };

// corrected = gain * measured + offset, in degrees, on one axis.
struct AxisCorrection {
  double gain = 1.0;
  double offset = 0.0;
};

struct EyeCorrection {
  AxisCorrection x;
  AxisCorrection y;
};

// What a calibration learnt; the identity before the first one.
struct GazeCorrection {
  EyeCorrection left;
  EyeCorrection right;
};

// One accepted calibration point (pixels): where it was shown and where each
// eye truly looked while it was accepted.
struct CalibrationSample {
  GazePoint point;
  GazePoint left;
  GazePoint right;
};

class GazeCalibration {
 public:
  explicit GazeCalibration(GazeError error) : error_(error) {}

  void setError(GazeError error) { error_ = error; }
  // The gaze the tracker reports for an eye that looks at `truth`.
  GazePoint report(GazePoint truth, Eye eye, const ScreenGeometry& screen) const;
  BinocularGaze report(const BinocularGaze& truth, const ScreenGeometry& screen) const;

  // Learns the correction that maps each eye's measured gaze at the samples
  // onto the points (a straight line per axis; an offset alone where the
  // points do not spread on that axis), then adds the residual of each eye.
  void calibrate(std::span<const CalibrationSample> samples, const ScreenGeometry& screen,
                 AngularOffset leftResidual, AngularOffset rightResidual);
  // Back to the uncalibrated tracker.
  void reset() { correction_ = {}; }
  const GazeCorrection& correction() const { return correction_; }
  void restore(const GazeCorrection& correction) { correction_ = correction; }

 private:
  GazeError error_;
  GazeCorrection correction_;
};

// The text of a calibration file and its reading; a file that is not one,
// or whose values no calibration gives, reads as nothing.
std::string renderCalibrationFile(const GazeCorrection& correction);
std::optional<GazeCorrection> parseCalibrationFile(std::string_view text);

}  // namespace tiravo::sim
