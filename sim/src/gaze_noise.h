// Measurement noise of the tracker: independent Gaussian noise on each eye's
// reported x and y in every frame, so that a test knows the precision that
// the samples must show.
#pragma once

#include <cstdint>
#include <random>

#include "gaze_model.h"

namespace tiravo::sim {

class GazeNoise {
 public:
  explicit GazeNoise(std::uint64_t seed);
  // Standard deviation per value, pixels; 0 (or less) adds nothing.
  void setSigma(double sigmaPixels);
  // The gaze with noise added to both eyes (closed eyes stay as they are).
  BinocularGaze apply(BinocularGaze gaze);

 private:
  // A generator of its own, so that the gaze model's stream, and with it a
  // seeded run without noise, stays as it was.
  std::mt19937_64 random_;
  std::normal_distribution<double> unitNormal_{0.0, 1.0};
  double sigma_ = 0.0;
};

}  // namespace tiravo::sim
