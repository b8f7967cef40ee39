/*
 * Shifts an open-eye gaze sample by scaled draws from one seeded generator; zero sigma or closed
 * eyes take no draw, so the noise sequence does not advance.
 */
#include "gaze_noise.h"

namespace tiravo::sim {

GazeNoise::GazeNoise(std::uint64_t seed) : random_(seed ^ 0x9e3779b97f4a7c15ULL) {}

void GazeNoise::setSigma(double sigmaPixels) { sigma_ = sigmaPixels > 0.0 ? sigmaPixels : 0.0; }

BinocularGaze GazeNoise::apply(BinocularGaze gaze) {
  if (sigma_ == 0.0 || !gaze.eyesOpen) return gaze;
  for (GazePoint* eye : {&gaze.left, &gaze.right}) {
    eye->x += sigma_ * unitNormal_(random_);
    eye->y += sigma_ * unitNormal_(random_);
  }
  return gaze;
}

}  // namespace tiravo::sim
