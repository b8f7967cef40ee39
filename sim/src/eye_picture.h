// The eye camera's picture: both eyes as the camera sees them, in grey.
// Skin, the eye opening (sclera), the iris, a dark pupil with a bright
// corneal reflection, and the eyelid, which covers the eye when it is
// closed. Positions and sizes are the camera's, scaled to the picture.
#pragma once

#include <cstdint>
#include <vector>

namespace tiravo::sim {

// One eye in camera pixels.
struct SeenEye {
  bool open = true;
  double pupilX = 0.0;  // pupil centre
  double pupilY = 0.0;
  double restX = 0.0;  // where the pupil sits when the eye looks straight ahead
  double restY = 0.0;
  double pupilDiameter = 0.0;  // camera pixels
  double pixelsPerMm = 4.0;    // camera pixels per millimetre at the eye
};

struct EyeScene {
  int cameraWidth = 1280;
  int cameraHeight = 1024;
  SeenEye left;
  SeenEye right;
};

// width x height grey bytes, rows top to bottom. `noiseSeed` varies the
// sensor noise from picture to picture.
std::vector<std::uint8_t> renderEyePicture(const EyeScene& scene, int width, int height,
                                           std::uint64_t noiseSeed);

}  // namespace tiravo::sim
