// How the calibration point functions reach the geometry profiles of LYN
// trackers, whose calibration points live in the selected profile. The
// geometry module sits beside calibration, so the library's lifecycle
// installs these when it is loaded; each one runs its requests as one
// sequence and gives the first result that is not RC_SUCCESS.
#pragma once

#include "TiravoAPI.h"

namespace tiravo {

struct CalibrationPointGeometry {
  // Operation mode, selected profile, its configuration and its `method`
  // points; then point `number` (1..13) of the table as the reply gave it.
  int (*readPoint)(int number, int method, CalibPointStruct& point) = nullptr;
  // LYN: operation mode, then the selected profile and its points in the
  // form of that mode, then the changed points. RC_NO_VALID_DATA for a mode
  // it does not know.
  int (*changeLynPoint)(int number, int x, int y, int method) = nullptr;
  // LYN OEM: operation mode, profile, configuration, points, then the
  // changed points.
  int (*changeLynOemPoint)(int number, int x, int y, int method) = nullptr;
  // The selected profile's default points.
  int (*resetPoints)(int method) = nullptr;
};

CalibrationPointGeometry& CalibrationGeometry();

}  // namespace tiravo
