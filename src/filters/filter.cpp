/*
 * Copies the gaze coordinates of both eyes out of a sample and back in one fixed order, left x,
 * left y, right x, right y, leaving its other fields alone.
 */
#include "filters/filter.h"

namespace tiravo {

GazeCoordinates GetGazeCoordinates(const GazeSampleStruct& sample) {
  return {
      {sample.leftEye.gazeX, sample.leftEye.gazeY, sample.rightEye.gazeX, sample.rightEye.gazeY}};
}

void SetGazeCoordinates(GazeSampleStruct& sample, const GazeCoordinates& coordinates) {
  sample.leftEye.gazeX = coordinates.values[0];
  sample.leftEye.gazeY = coordinates.values[1];
  sample.rightEye.gazeX = coordinates.values[2];
  sample.rightEye.gazeY = coordinates.values[3];
}

}  // namespace tiravo
