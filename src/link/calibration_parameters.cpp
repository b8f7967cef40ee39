#include "link/calibration_parameters.h"

#include "link/link_module.h"

namespace tiravo {

CalibrationParameters& CalibrationSettings() { return Module<LinkModule>().calibrationParameters; }

}  // namespace tiravo
