// A calibration set-up as the tests start from: the library's defaults for
// the drawn target, with the fields a test varies.
#pragma once

#include "TiravoAPI.h"

namespace tiravo::test {

inline CalibrationSetupStruct CalibrationSetupOf(int method, int visualization, int autoAccept = 1,
                                                 int speed = 0) {
  CalibrationSetupStruct setup{};
  setup.method = method;
  setup.visualization = visualization;
  setup.speed = speed;
  setup.autoAccept = autoAccept;
  setup.foregroundBrightness = 250;
  setup.backgroundBrightness = 230;
  setup.targetShape = 2;
  setup.targetSize = 20;
  return setup;
}

}  // namespace tiravo::test
