#include "link/calibration_parameters.h"

namespace tiravo {

CalibrationParameters& CalibrationSettings() {
  static CalibrationParameters parameters;
  return parameters;
}

}  // namespace tiravo
