#include "link/internal_commands.h"

#include <string>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "link/link_module.h"
#include "link/text_fields.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"
#include "state/upward_calls.h"

namespace tiravo {
namespace {

enum class Switching { kNone, kEnable, kDisable };

Switching PrefixOf(std::string_view text, std::string_view enablePrefix,
                   std::string_view disablePrefix) {
  if (text.starts_with(enablePrefix)) return Switching::kEnable;
  if (text.starts_with(disablePrefix)) return Switching::kDisable;
  return Switching::kNone;
}

void Confirm(std::string_view keyword, bool enable) {
  Logger().LogAny(std::string(keyword) + (enable ? " activated" : " deactivated"));
}

// A functionality keyword: its switch and what enabling or disabling it
// starts or stops (members of the wiring's StreamActions).
struct FunctionalityKeyword {
  std::string_view keyword;
  std::atomic<int> StreamSwitches::*flag;
  void (*StreamActions::*onEnable)(int deviceKind);
  void (*StreamActions::*onDisable)(int deviceKind);
};

constexpr FunctionalityKeyword kFunctionalityKeywords[] = {
    {"EYEIMAGE_STREAMING", &StreamSwitches::eyeImageStreaming, &StreamActions::startEyeImages,
     &StreamActions::stopEyeImages},
    {"SCENEVIDEO_STREAMING", &StreamSwitches::sceneVideoStreaming, &StreamActions::startSceneVideo,
     &StreamActions::stopSceneVideo},
    {"TRACKINGMONITOR_CALCULATION", &StreamSwitches::trackingMonitorCalculation, nullptr, nullptr},
    {"RAW_DATA_STREAMING", &StreamSwitches::rawDataStreaming, &StreamActions::startSamples,
     &StreamActions::stopSamples},
    {"EVENT_DATA_STREAMING", &StreamSwitches::eventDataStreaming, &StreamActions::startEvents,
     &StreamActions::stopEvents},
    {"BLOCKING_CALIBRATION", &StreamSwitches::blockingCalibration, nullptr, nullptr},
    {"DATA_LISTENER", &StreamSwitches::dataListener, nullptr, nullptr},
    {"CUSTOM_VALIDATION", &StreamSwitches::customValidation, nullptr, nullptr},
};

// The validation grids that CUSTOM_VALIDATION can choose.
struct GridChoice {
  std::string_view keyword;
  std::atomic<int> StreamSwitches::*flag;
};

constexpr GridChoice kGridChoices[] = {
    {"3x3x5", &StreamSwitches::customValidation3x3x5},
    {"4x4x2", &StreamSwitches::customValidation4x4x2},
};

struct TracingKeyword {
  std::string_view keyword;
  std::atomic<int> StreamSwitches::*flag;
  bool confirmDisable;
};

constexpr TracingKeyword kTracingKeywords[] = {
    {"TRACE_CONFIGURATION_TOOL", &StreamSwitches::traceConfigurationTool, true},
    {"TRACE_VESTRA_PLUGIN", &StreamSwitches::traceVestraPlugin, false},
};

}  // namespace

bool ReadFunctionalityCommand(std::string_view text) {
  // The colon after FUNCTIONALITY is not required.
  Switching switching = PrefixOf(text, "ENABLE API FUNCTIONALITY", "DISABLE API FUNCTIONALITY");
  if (switching == Switching::kNone) return false;
  const bool enable = switching == Switching::kEnable;
  StreamSwitches& switches = State().switches;
  for (const FunctionalityKeyword& entry : kFunctionalityKeywords) {
    if (!Contains(text, entry.keyword)) continue;
    (switches.*entry.flag) = enable ? 1 : 0;
    Confirm(entry.keyword, enable);
    // The stream actions run also when not connected; their sends then fail.
    const int deviceKind = State().tracker.deviceKind;
    const auto action = enable ? entry.onEnable : entry.onDisable;
    if (action != nullptr) {
      if (void (*run)(int) = Upward().streams.*action) run(deviceKind);
    }
    if (enable && entry.flag == &StreamSwitches::customValidation) {
      for (const GridChoice& choice : kGridChoices) {
        if (Contains(text, choice.keyword)) (switches.*choice.flag) = 1;
      }
    }
  }
  // A grid choice is cleared only by a text that names it, so that a caller
  // can return to the default grid; disabling CUSTOM_VALIDATION alone keeps
  // the choice.
  if (!enable) {
    for (const GridChoice& choice : kGridChoices) {
      if (!Contains(text, choice.keyword)) continue;
      (switches.*choice.flag) = 0;
      Confirm(choice.keyword, false);
    }
  }
  return true;
}

bool ReadTracingCommand(std::string_view text) {
  Switching switching = PrefixOf(text, "ENABLE API TRACING:", "DISABLE API TRACING:");
  if (switching == Switching::kNone) return false;
  const bool enable = switching == Switching::kEnable;
  for (const TracingKeyword& entry : kTracingKeywords) {
    if (!Contains(text, entry.keyword)) continue;
    (State().switches.*entry.flag) = enable ? 1 : 0;
    if (enable || entry.confirmDisable) Confirm(entry.keyword, enable);
  }
  return true;
}

bool ReadDebuggingCommand(std::string_view text) {
  Switching switching = PrefixOf(text, "ENABLE API DEBUGGING:", "DISABLE API DEBUGGING:");
  if (switching == Switching::kNone) return false;
  ApiLogger& logger = Logger();
  const bool enable = switching == Switching::kEnable;
  for (const DebugCategoryKeyword& entry : DebugCategoryKeywords()) {
    // Containment, not equality: one text may switch several categories.
    if (!Contains(text, entry.keyword)) continue;
    (logger.categories().*entry.flag) = enable ? 1 : 0;
    if (enable || entry.confirmDisable) Confirm(entry.keyword, enable);
  }
  logger.categories().changed.Set();
  return true;
}

bool ExecuteInternalCommand(std::string_view text) {
  return ReadDebuggingCommand(text) || ReadFunctionalityCommand(text) || ReadTracingCommand(text);
}

namespace {

// Commands the library manages itself: its streams, calibration,
// validation and device settings.
constexpr std::string_view kManagedCommandWords[] = {"ET_FRM", "ET_STR", "ET_EST", "ET_FIX",
                                                     "ET_EFX", "ET_CAL", "ET_VAL", "ET_VLX",
                                                     "ET_SRT", "ET_PDI"};

int SendCallerCommand(const char* command) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (command == nullptr) return RC_WRONG_PARAMETER;
  std::string_view text(command);
  for (std::string_view word : kManagedCommandWords) {
    if (Contains(text, word)) return RC_WRONG_PARAMETER;
  }
  return SendRawCommand(text);
}

}  // namespace
}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_SendCommand(const char* command) {
  return GuardedCallWithoutStartLine({"tr_SendCommand", RC_SEND_FAILED}, [&]() -> int {
    Logger().LogMaskPrefixed(log_mask::kCalls,
                             "Start tr_SendCommand Function: ", command ? command : "");
    return SendCallerCommand(command);
  });
}
