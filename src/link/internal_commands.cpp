#include "link/internal_commands.h"

#include <string>

#include "log/api_logger.h"

namespace tiravo {
namespace {

enum class Switching { kNone, kEnable, kDisable };

Switching PrefixOf(std::string_view text, std::string_view enablePrefix,
                   std::string_view disablePrefix) {
  if (text.starts_with(enablePrefix)) return Switching::kEnable;
  if (text.starts_with(disablePrefix)) return Switching::kDisable;
  return Switching::kNone;
}

}  // namespace

bool ReadDebuggingCommand(std::string_view text) {
  Switching switching = PrefixOf(text, "ENABLE API DEBUGGING:", "DISABLE API DEBUGGING:");
  if (switching == Switching::kNone) return false;
  ApiLogger& logger = Logger();
  const bool enable = switching == Switching::kEnable;
  for (const DebugCategoryKeyword& entry : DebugCategoryKeywords()) {
    // Containment, not equality: one text may switch several categories.
    if (text.find(entry.keyword) == std::string_view::npos) continue;
    (logger.categories().*entry.flag) = enable ? 1 : 0;
    if (enable || entry.confirmDisable) {
      logger.LogAny(std::string(entry.keyword) + (enable ? " activated" : " deactivated"));
    }
  }
  return true;
}

bool ExecuteInternalCommand(std::string_view text) { return ReadDebuggingCommand(text); }

}  // namespace tiravo
