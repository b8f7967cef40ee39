// The geometry sequences behind the calibration point functions of LYN
// trackers, installed into calibration when the library is loaded.
#include "calibration/calibration_point_geometry.h"

#include <string>

#include "core/wiring.h"
#include "geometry/geometry_requests.h"
#include "log/api_logger.h"

namespace tiravo {
namespace {

// Runs the requests in order; the first result that is not RC_SUCCESS.
template <class... Requests>
int RunInOrder(Requests... requests) {
  // The fold calls the requests left to right and skips the rest after a failure: if the second of
  // four fails, the third and fourth are not called and the second's result is returned.
  int result = RC_SUCCESS;
  ((result == RC_SUCCESS ? (result = requests()) : 0), ...);
  return result;
}

int ReadSelectedProfilePoints(int method) {
  return RunInOrder(RequestLYNOperationMode, RequestLYNProfile, RequestLYNConfiguration,
                    [method] { return RequestLYNCalibrationPoints(method); });
}

int ReadPoint(int number, int method, CalibPointStruct& point) {
  // Lives until the return, so it spans both the requests and the reading of the point they
  // brought.
  GeometryRequestSequence sequence;
  if (int result = ReadSelectedProfilePoints(method); result != RC_SUCCESS) return result;
  // Callers count points from 1, the geometry from 0: number 1 reads entry 0, and an entry index
  // of 0 goes back out as 1.
  const GeometryCalibrationPoint entry = GeometryPoint(number - 1);
  point = {entry.index + 1, entry.x, entry.y};
  return RC_SUCCESS;
}

// The later requests take the operation mode as an argument, so it is resolved up front; an
// unknown mode ends the call before a profile is selected or a point changed.
int ChangeLynPoint(int number, int x, int y, int method) {
  GeometryRequestSequence sequence;
  if (int result = RequestLYNOperationMode(); result != RC_SUCCESS) return result;
  const GeometryMode mode = CurrentGeometryMode();
  if (mode == GeometryMode::kUnknown) {
    ApiLogger& logger = Logger();
    logger.LogCategoryPrefixed(
        logger.categories().lynGeometry,
        "DEBUG_LYN_GEOMETRY: cannot resolve LYN operation mode: ", GeometryOperationModeText());
    return RC_NO_VALID_DATA;
  }
  return RunInOrder([mode] { return RequestSelectedProfile(mode); },
                    [mode, method] { return RequestSelectedProfilePoints(mode, method); },
                    [=] { return ChangeSelectedProfilePoint(mode, number, x, y, method); });
}

// Passes no mode on, unlike ChangeLynPoint; the change is requested only after the selected
// profile's points were read.
int ChangeLynOemPoint(int number, int x, int y, int method) {
  GeometryRequestSequence sequence;
  return RunInOrder([method] { return ReadSelectedProfilePoints(method); },
                    [=] { return ChangeLYNCalibrationPoints(number, x, y, method); });
}

}  // namespace

void InstallCalibrationPointGeometry() {
  CalibrationGeometry() = {
      .readPoint = ReadPoint,
      .changeLynPoint = ChangeLynPoint,
      .changeLynOemPoint = ChangeLynOemPoint,
      .resetPoints = ResetLYNCalibrationPoints,
  };
}

}  // namespace tiravo
