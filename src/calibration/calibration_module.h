// The calibration module's state, owned by the library object (core/library.h) and
// reached with Module<CalibrationModule>() (state/module.h).
#pragma once

#include <atomic>
#include <mutex>

#include "calibration/calibration_point_geometry.h"
#include "calibration/calibration_setup.h"
#include "calibration/display_information.h"
#include "calibration/target_windows.h"
#include "calibration/validation_grid.h"
#include "state/module.h"

namespace tiravo {

struct CalibrationModule {
  // The geometry requests of the calibration point functions, installed by
  // the library's load.
  CalibrationPointGeometry pointGeometry;
  // How the next calibration and validation run and how their targets look.
  CalibrationSetupStore setup;
  // The displays and the calibration area chosen among them.
  DisplayInformationStore displayInformation;
  // The validation grid and whether its default points have been built
  // (at its first use, not at the load: the displays are read then).
  ValidationGrid validationGrid;
  std::once_flag validationGridBuilt;
  // The target windows' functions, installed by the library's load.
  TargetWindowHooks targetWindows;
  // Set while each target window is shown.
  std::atomic<bool> calibrationWindowOpen{false};
  std::atomic<bool> validationWindowOpen{false};
};

}  // namespace tiravo
