#include "log/debug_categories.h"

namespace tiravo {

std::span<const DebugCategoryKeyword> DebugCategoryKeywords() {
  static constexpr DebugCategoryKeyword kKeywords[] = {
      {"DEBUG_RAWDATAFILTER", &DebugCategories::rawDataFilter, true},
      {"DEBUG_SEND_TRIGGER", &DebugCategories::sendTrigger, true},
      {"DEBUG_THREAD", &DebugCategories::thread, true},
      {"DEBUG_START_TIRAVO", &DebugCategories::startServer, true},
      {"DEBUG_WAIT_QRS", &DebugCategories::waitRecorderState, true},
      {"DEBUG_ACCURACY_MONITOR", &DebugCategories::accuracyMonitor, true},
      {"DEBUG_LYN_GEOMETRY", &DebugCategories::lynGeometry, false},
      {"DEBUG_TRACKING_MONITOR_PERFORMANCE", &DebugCategories::trackingMonitorPerformance, true},
      {"DEBUG_PERFORMANCE_MEASURE", &DebugCategories::performanceMeasure, true},
      {"DEBUG_CALIBRATION", &DebugCategories::calibration, true},
      {"DEBUG_VALIDATION", &DebugCategories::validation, true},
      {"DEBUG_KEY_LOGGER", &DebugCategories::keyLogger, true},
      {"DEBUG_SCENE_VIDEO", &DebugCategories::sceneVideo, true},
      {"DEBUG_SCENE_VIDEO_DECODER", &DebugCategories::sceneVideoDecoder, true},
      {"DEBUG_RECEIVING_COMMANDS", &DebugCategories::receivingCommands, true},
      {"DEBUG_EYE_IMAGE", &DebugCategories::eyeImage, true},
  };
  return kKeywords;
}

}  // namespace tiravo
