/*
 * Simulates what a tracker reports: a true gaze position goes from pixels to degrees, through the
 * eye's error and then the learnt correction, and back to pixels. Calibrating passes the samples
 * through the same error, fits a line per eye and axis from the measured values to the shown
 * points, and adds the residual last. The correction can be written as text and read back, and the
 * reader accepts only values within the limits that calibration keeps.
 */
#include "gaze_calibration.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "wire.h"

namespace tiravo::sim {
namespace {

// Limits of a learnt correction: a calibration on points the person did not
// look at still gives a finite, if poor, mapping.
constexpr double kMinGain = 0.5;
constexpr double kMaxGain = 2.0;
constexpr double kMaxOffsetDegrees = 45.0;
// Points closer together than this on an axis (squared spread, degrees²)
// cannot tell a gain from an offset there.
constexpr double kMinSpread = 0.25;

constexpr std::string_view kFileHeader = "## TIRAVO-SIM CALIBRATION 1";

const EyeError& errorOf(const GazeError& error, Eye eye) {
  return eye == Eye::Left ? error.left : error.right;
}

const EyeCorrection& correctionOf(const GazeCorrection& correction, Eye eye) {
  return eye == Eye::Left ? correction.left : correction.right;
}

double apply(const AxisCorrection& axis, double degrees) {
  return axis.gain * degrees + axis.offset;
}

// Least squares of target = gain * measured + offset.
AxisCorrection fitAxis(const std::vector<double>& measured, const std::vector<double>& target) {
  const double n = static_cast<double>(measured.size());
  // No samples give the identity, gain 1 and offset 0.
  if (measured.empty()) return {};
  double meanM = 0.0;
  double meanT = 0.0;
  for (std::size_t i = 0; i < measured.size(); ++i) {
    meanM += measured[i] / n;
    meanT += target[i] / n;
  }
  double spread = 0.0;
  double covariance = 0.0;
  for (std::size_t i = 0; i < measured.size(); ++i) {
    spread += (measured[i] - meanM) * (measured[i] - meanM) / n;
    covariance += (measured[i] - meanM) * (target[i] - meanT) / n;
  }
  // With targets -10, 0, 10 and an error of gain 1.1 and offset 2, the measured values are -9, 2,
  // 13: spread 80.67, covariance 73.33, gain 0.909, offset -1.818, which maps 13 back to 10. Below
  // the minimum spread the gain stays 1, which also avoids dividing by zero.
  const double gain =
      spread < kMinSpread ? 1.0 : std::clamp(covariance / spread, kMinGain, kMaxGain);
  // Uses the gain after clamping, so the line still passes through both means when the gain was
  // limited.
  return {gain, meanT - gain * meanM};
}

// fitAxis leaves the offset unbounded, so this clamp limits fit and residual together and matters
// even for a residual of 0.
void addResidual(EyeCorrection& eye, AngularOffset residual) {
  eye.x.offset = std::clamp(eye.x.offset + residual.x, -kMaxOffsetDegrees, kMaxOffsetDegrees);
  eye.y.offset = std::clamp(eye.y.offset + residual.y, -kMaxOffsetDegrees, kMaxOffsetDegrees);
}

// A NaN gain or offset fails these comparisons and is rejected too.
bool plausible(const AxisCorrection& axis) {
  return axis.gain >= kMinGain && axis.gain <= kMaxGain &&
         std::fabs(axis.offset) <= kMaxOffsetDegrees;
}

// The order of the four values must match the indices that parseCalibrationFile reads.
void appendEye(std::string& text, std::string_view name, const EyeCorrection& eye) {
  text += name;
  for (const double value : {eye.x.gain, eye.x.offset, eye.y.gain, eye.y.offset}) {
    wire::appendNumber(text, value, 6);
  }
  text += '\n';
}

}  // namespace

GazePoint GazeCalibration::report(GazePoint truth, Eye eye, const ScreenGeometry& screen) const {
  const EyeError& error = errorOf(error_, eye);
  const EyeCorrection& correction = correctionOf(correction_, eye);
  const double measuredX = error.gainX * screen.degreesX(truth.x) + error.offsetX;
  const double measuredY = error.gainY * screen.degreesY(truth.y) + error.offsetY;
  return {screen.pixelX(apply(correction.x, measuredX)),
          screen.pixelY(apply(correction.y, measuredY))};
}

BinocularGaze GazeCalibration::report(const BinocularGaze& truth,
                                      const ScreenGeometry& screen) const {
  // Closed eyes are passed on as they are, with neither error nor correction applied to their
  // points.
  if (!truth.eyesOpen) return truth;
  return {true, report(truth.left, Eye::Left, screen), report(truth.right, Eye::Right, screen)};
}

void GazeCalibration::calibrate(std::span<const CalibrationSample> samples,
                                const ScreenGeometry& screen, AngularOffset leftResidual,
                                AngularOffset rightResidual) {
  const auto fitEye = [&](Eye eye) {
    const EyeError& error = errorOf(error_, eye);
    std::vector<double> measuredX, measuredY, targetX, targetY;
    for (const CalibrationSample& sample : samples) {
      const GazePoint looked = eye == Eye::Left ? sample.left : sample.right;
      // Must stay the same formula as in report, or the fitted correction would no longer cancel
      // the error applied there.
      measuredX.push_back(error.gainX * screen.degreesX(looked.x) + error.offsetX);
      measuredY.push_back(error.gainY * screen.degreesY(looked.y) + error.offsetY);
      targetX.push_back(screen.degreesX(sample.point.x));
      targetY.push_back(screen.degreesY(sample.point.y));
    }
    return EyeCorrection{fitAxis(measuredX, targetX), fitAxis(measuredY, targetY)};
  };
  // The fits depend on the error and the samples, not on the previous correction, so calibrating
  // again replaces the old result instead of adding to it.
  correction_ = {fitEye(Eye::Left), fitEye(Eye::Right)};
  addResidual(correction_.left, leftResidual);
  addResidual(correction_.right, rightResidual);
}

std::string renderCalibrationFile(const GazeCorrection& correction) {
  std::string text(kFileHeader);
  text += "\n## Columns: eye gain_x offset_x gain_y offset_y (degrees)\n";
  appendEye(text, "left", correction.left);
  appendEye(text, "right", correction.right);
  return text;
}

std::optional<GazeCorrection> parseCalibrationFile(std::string_view text) {
  if (!text.starts_with(kFileHeader)) return std::nullopt;
  GazeCorrection correction;
  bool seenLeft = false;
  bool seenRight = false;
  for (const std::string_view line : wire::lines(text)) {
    // Also skips the header line itself, which begins with the same marks.
    if (line.starts_with("##")) continue;
    const auto words = wire::tokens(line);
    if (words.empty()) continue;
    if (words.size() != 5 || (words[0] != "left" && words[0] != "right")) return std::nullopt;
    double values[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
      const auto value = wire::parseNumber(words[i + 1]);
      if (!value) return std::nullopt;
      values[i] = *value;
    }
    const EyeCorrection eye{{values[0], values[1]}, {values[2], values[3]}};
    // Both axes must pass before the eye is stored; a later line for the same eye replaces the
    // earlier one.
    if (!plausible(eye.x) || !plausible(eye.y)) return std::nullopt;
    (words[0] == "left" ? correction.left : correction.right) = eye;
    (words[0] == "left" ? seenLeft : seenRight) = true;
  }
  // A file with one eye's line is refused, since the other eye would otherwise silently keep the
  // identity.
  if (!seenLeft || !seenRight) return std::nullopt;
  return correction;
}

}  // namespace tiravo::sim
