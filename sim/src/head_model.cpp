/*
 * Simulates a swaying head and a breathing pupil, then projects them into the eye camera's
 * picture. HeadModel::step advances the one stored state with seeded noise, or takes the position
 * from a hold, and returns a copy. measureEye keeps no state, so the same HeadState can serve both
 * eyes of a frame.
 */
#include "head_model.h"

#include <cmath>

namespace tiravo::sim {
namespace {

constexpr double kHalfInterpupillaryMm = 31.5;
constexpr double kCameraPixelsPerMmAt650 = 4.0;
// How far the pupil centre moves in the camera image across the screen.
constexpr double kPupilShiftPixels = 24.0;

}  // namespace

HeadModel::HeadModel(std::uint64_t seed) : random_(seed ^ 0x9E3779B97F4A7C15ULL) {}

// Pulls the value back by dt / seconds of its distance from rest and adds noise that grows with
// the root of dt, which keeps the long-run spread near `spread` at different step lengths. From 12
// with rest 0, seconds 6 and dt 0.1 the pull is -0.2.
double HeadModel::wander(double value, double rest, double spread, double seconds, double dt) {
  const double pull = (rest - value) * dt / seconds;
  const double push = spread * std::sqrt(2.0 * dt / seconds) * unitNormal_(random_);
  return value + pull + push;
}

void HeadModel::hold(std::optional<HeadPosition> position) { held_ = position; }

HeadState HeadModel::step(double dtSeconds) {
  // A negative dt would turn the square root in wander into NaN and stay in the state; a long gap
  // counts as 0.1 s, so the pull cannot overshoot the rest value.
  const double dt = std::fmax(0.0, std::fmin(dtSeconds, 0.1));
  if (held_) {
    state_.x = held_->x;
    state_.y = held_->y;
    state_.z = std::fmax(held_->z, 100.0);  // in front of the camera
  } else {
    state_.x = wander(state_.x, 0.0, 8.0, 6.0, dt);
    state_.y = wander(state_.y, 0.0, 5.0, 6.0, dt);
    state_.z = wander(state_.z, 650.0, 15.0, 8.0, dt);
  }
  state_.pupilMm = std::fmax(2.0, wander(state_.pupilMm, 3.5, 0.3, 3.0, dt));
  return state_;
}

EyeMeasurement measureEye(const EyeCameraView& view, const HeadState& head, GazePoint gaze,
                          bool valid, int side) {
  EyeMeasurement eye;
  eye.valid = valid;
  if (!valid) return eye;  // a closed or lost eye reads as zeros
  const double pixelsPerMm = kCameraPixelsPerMmAt650 * 650.0 / head.z;
  eye.gazeX = gaze.x;
  eye.gazeY = gaze.y;
  eye.positionX = head.x + side * kHalfInterpupillaryMm;
  eye.positionY = head.y;
  eye.positionZ = head.z;
  eye.pupilDiameterMm = head.pupilMm;
  eye.diameterX = head.pupilMm * pixelsPerMm;
  eye.diameterY = eye.diameterX * 0.95;  // seen slightly from below
  const double lookX = gaze.x / view.screenWidth - 0.5;
  const double lookY = gaze.y / view.screenHeight - 0.5;
  // With head.x 0 and z 650 the right eye lies 31.5 * 4 = 126 pixels off centre; a gaze at the
  // right screen edge adds 0.5 * 24 = 12.
  const double towardsRight = eye.positionX * pixelsPerMm + lookX * kPupilShiftPixels;
  eye.pupilX = view.device.cameraWidth() / 2.0 + (view.mirrored ? towardsRight : -towardsRight);
  eye.pupilY =
      view.device.cameraHeight() / 2.0 + eye.positionY * pixelsPerMm + lookY * kPupilShiftPixels;
  return eye;
}

}  // namespace tiravo::sim
