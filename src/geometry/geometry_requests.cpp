#include "geometry/geometry_requests.h"

#include <string>

#include "TiravoAPI.h"
#include "geometry/geometry_state.h"
#include "link/command_formats.h"
#include "link/reply_waits.h"
#include "log/api_logger.h"

namespace tiravo {
int RequestLYNOperationMode() {
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().lynGeometry,
                     "DEBUG_LYN_GEOMETRY: Request LYN operation mode");
  return SendAndWait(commands::GeometryOperationMode(), Geometry().events().mode);
}

int ListGeometryProfiles() {
  Geometry().ClearProfileList();
  return SendAndWait(commands::GeometryListProfiles(), Geometry().events().list);
}

}  // namespace tiravo
