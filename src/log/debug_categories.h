// Debug categories of the log: 32-bit switches, 0 at load, turned on and off
// at run time by the "ENABLE API DEBUGGING:" commands. A category line is
// written when its switch is 1 and the log level is above 0.
#pragma once

#include <atomic>
#include <span>
#include <string_view>

#include "platform/sync.h"

namespace tiravo {

using DebugFlag = std::atomic<int>;

struct DebugCategories {
  DebugFlag rawDataFilter{0};
  DebugFlag sendTrigger{0};
  DebugFlag thread{0};
  DebugFlag startServer{0};
  DebugFlag waitRecorderState{0};
  DebugFlag accuracyMonitor{0};
  DebugFlag lynGeometry{0};
  DebugFlag trackingMonitorPerformance{0};
  DebugFlag performanceMeasure{0};
  DebugFlag calibration{0};
  DebugFlag validation{0};
  DebugFlag keyLogger{0};
  DebugFlag sceneVideo{0};
  DebugFlag sceneVideoDecoder{0};
  DebugFlag receivingCommands{0};
  DebugFlag eyeImage{0};

  // Set by every debugging command after it switched its categories: wakes
  // a thread that waits for a category to be turned on (the keyboard
  // watcher's key logging).
  platform::Event changed{platform::ResetMode::kAuto};
};

struct DebugCategoryKeyword {
  std::string_view keyword;
  DebugFlag DebugCategories::*flag;
  // Disabling some categories writes no confirmation line.
  bool confirmDisable;
};

// The keywords in the order the debugging command tests them.
std::span<const DebugCategoryKeyword> DebugCategoryKeywords();

}  // namespace tiravo
