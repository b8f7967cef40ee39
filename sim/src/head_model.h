// The slowly moving head and the pupil size, and how the eye camera sees
// both eyes from them.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "device.h"
#include "gaze_model.h"
#include "sample_format.h"

namespace tiravo::sim {

struct HeadState {
  double x = 0.0;  // millimetres from the camera axis
  double y = 0.0;
  double z = 650.0;  // distance from the camera, millimetres
  double pupilMm = 3.5;
};

// Each value wanders around its rest value (Ornstein-Uhlenbeck processes),
// so the head sways and the pupil breathes without drifting away.
class HeadModel {
 public:
  explicit HeadModel(std::uint64_t seed);
  HeadState step(double dtSeconds);
  // Holds the head where a test puts it (the pupil still breathes); none
  // lets it sway again from there.
  void hold(std::optional<HeadPosition> position);

 private:
  double wander(double value, double rest, double spread, double seconds, double dt);

  std::mt19937_64 random_;
  std::normal_distribution<double> unitNormal_{0.0, 1.0};
  HeadState state_;
  std::optional<HeadPosition> held_;
};

struct EyeCameraView {
  DeviceIdentity device;
  double screenWidth = 1920.0;
  double screenHeight = 1080.0;
  // The camera faces the user, so the user's right appears on the left of
  // its picture; a server that mirrors its pictures (LYN OEM from 2.10.0
  // on) delivers them the other way round.
  bool mirrored = false;
};

// The measurement of one eye (`side` -1 left, +1 right) looking at `gaze`.
EyeMeasurement measureEye(const EyeCameraView& view, const HeadState& head, GazePoint gaze,
                          bool valid, int side);

}  // namespace tiravo::sim
