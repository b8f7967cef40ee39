#include "geometry/inclination_angle.h"

#include <cmath>

#include "link/text_fields.h"
#include "log/api_logger.h"

namespace tiravo {

void ComputeInclinationAngle(MonitorGeometryStruct& geometry) {
  if (geometry.value5 >= 1) return;
  const double factor = geometry.value2 > 200 ? 0.9 : 1.0;
  // In double, so that large values cannot overflow the sum.
  const double height = (static_cast<double>(geometry.value2) + geometry.value3) * factor;
  const double distance = 600.0;
  ApiLogger& logger = Logger();
  const DebugFlag& debug = logger.categories().lynGeometry;
  logger.LogCategoryNumber(debug, "DEBUG_LYN_GEOMETRY: height: ", height);
  logger.LogCategoryNumber(debug, "DEBUG_LYN_GEOMETRY: distance: ", distance);
  const double angle = std::atan(height / distance) * 180.0 / 3.1415;
  logger.LogCategoryNumber(debug, "DEBUG_LYN_GEOMETRY: inclination angle changed to: ", angle);
  geometry.value5 = TruncateToInt(angle);
}

}  // namespace tiravo
