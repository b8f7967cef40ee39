// The exported AOI functions. None needs a connection but
// tr_GetAOIOutputValue. A failure inside the list handling is logged as
// "Exception during <name>" under the internal-steps mask and gives
// RC_AOI_LIST_ERROR.
#include "aoi/aoi_api.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "TiravoAPI.h"
#include "aoi/aoi_hits.h"
#include "aoi/aoi_list.h"
#include "aoi/parallel_port.h"
#include "api/api_guard.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

constexpr ApiEntry ListFunction(std::string_view name) {
  return {name, RC_AOI_LIST_ERROR, log_mask::kSteps};
}

void LogTrigger(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().sendTrigger, text);
}

// Checks and copies the definition before taking the lock, so a refused one never touches the
// list. The entry is appended without looking for an equal name, and the trigger byte is not
// recomputed: the new AOI starts as outside and first counts at the next hit test or list change.
int DefineAOI(const AoiDefinitionStruct* definition) {
  if (definition == nullptr) return RC_WRONG_PARAMETER;
  std::optional<AoiEntry> aoi = MakeAoiEntry(*definition);
  if (!aoi) return RC_WRONG_PARAMETER;
  LogTrigger("DEBUG_SEND_TRIGGER: Define new AOI");
  AoiList& list = Aois();
  std::lock_guard hold(list.lock);
  list.entries.push_back(std::move(*aoi));
  return RC_SUCCESS;
}

enum class MatchBy { kName, kGroup };

// Sets `enabled` of every AOI whose name (or group) matches `text`.
// RC_NO_VALID_DATA when none matches.
int ChangeMatching(const char* text, MatchBy by, std::string_view logPrefix, int enabled) {
  // Only null is refused. An empty text is a prefix of every name and so selects all AOIs.
  if (text == nullptr) return RC_WRONG_PARAMETER;
  ApiLogger& logger = Logger();
  AoiList& list = Aois();
  // Held until the return, because UpdateAOIHit reads and changes the entries without locking them
  // itself.
  std::lock_guard hold(list.lock);
  int result = RC_NO_VALID_DATA;
  for (AoiEntry& aoi : list.entries) {
    // The match is by prefix: "Menu" also selects "MenuBar". The loop goes on after a hit, so all
    // matching entries change.
    if (!AoiTextMatches(by == MatchBy::kName ? aoi.aoiName : aoi.aoiGroup, text)) continue;
    logger.LogCategoryPrefixed(logger.categories().sendTrigger, logPrefix, aoi.aoiName);
    // A run towards an entry or exit does not go on across a time the AOI
    // was not tested.
    if (aoi.enabled != enabled) aoi.runStart = AoiEntry::kNoRun;
    aoi.enabled = enabled;
    result = RC_SUCCESS;
  }
  // Rebuilds the byte from 0 over the enabled AOIs, so the bits of one just disabled drop out
  // unless another AOI sets them too. It runs even when nothing matched.
  UpdateAOIHit();
  return result;
}

constexpr std::string_view kRemovePrefix = "DEBUG_SEND_TRIGGER: Remove AOI: ";
constexpr std::string_view kEnablePrefix = "DEBUG_SEND_TRIGGER: Enable AOI: ";
constexpr std::string_view kDisablePrefix = "DEBUG_SEND_TRIGGER: Disable AOI: ";

// 0 is valid and makes entries and exits count at once. Runs in progress keep their start time and
// are measured against the new dwell: a run 60 ms old, waiting for 100 ms, settles at its next
// sample on that side once the dwell is set to 50.
int SetAOIMinimumDwell(int milliseconds) {
  if (milliseconds < 0) return RC_WRONG_PARAMETER;
  ApiLogger& logger = Logger();
  logger.LogCategoryNumber(
      logger.categories().sendTrigger,
      "DEBUG_SEND_TRIGGER: Minimum dwell [ms]: ", static_cast<long long>(milliseconds));
  AoiList& list = Aois();
  std::lock_guard hold(list.lock);
  // Widened before multiplying, since 2147484 ms already gives more microseconds than a 32-bit int
  // can hold.
  list.minimumDwellMicroseconds = std::int64_t{milliseconds} * 1000;
  return RC_SUCCESS;
}

// The connection is tested before the pointer, so a null pointer without a connection gives
// RC_NOT_CONNECTED. On either error nothing is written. The value is the trigger output as last
// stored, read without the list's lock, and a negative one is reported as 0.
int GetAOIOutputValue(int* value) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (value == nullptr) return RC_WRONG_PARAMETER;
  *value = std::max(0, Trigger().aoiOutputValue.load());
  return RC_SUCCESS;
}

}  // namespace

// An empty list gives RC_NO_VALID_DATA, yet the byte is still rewritten. With no entries left the
// recomputation yields 0, which clears the AOI bits while a port is defined.
int ClearAOI() {
  AoiList& list = Aois();
  std::lock_guard hold(list.lock);
  int result = RC_SUCCESS;
  if (list.entries.empty()) {
    LogTrigger("DEBUG_SEND_TRIGGER: No AOIs available");
    result = RC_NO_VALID_DATA;
  } else {
    LogTrigger("DEBUG_SEND_TRIGGER: Clear all AOIs");
    list.entries.clear();
  }
  UpdateAOIHit();
  return result;
}

}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_DefineAOI(AoiDefinitionStruct* aoiData) {
  return GuardedCall(ListFunction("tr_DefineAOI"), [&] { return DefineAOI(aoiData); });
}

// A removed AOI is kept, disabled: an enable that matches it brings it back.
TR_EXPORT int TR_API tr_RemoveAOI(const char* aoiName) {
  return GuardedCall(ListFunction("tr_RemoveAOI"),
                     [&] { return ChangeMatching(aoiName, MatchBy::kName, kRemovePrefix, 0); });
}

// The newest decoded sample is tested right away, so an AOI the gaze is already in can set its
// bits without waiting for another sample, unless a minimum dwell holds it back.
TR_EXPORT int TR_API tr_EnableAOI(const char* aoiName) {
  return GuardedCall(ListFunction("tr_EnableAOI"),
                     [&] { return ChangeMatching(aoiName, MatchBy::kName, kEnablePrefix, 1); });
}

TR_EXPORT int TR_API tr_DisableAOI(const char* aoiName) {
  return GuardedCall(ListFunction("tr_DisableAOI"),
                     [&] { return ChangeMatching(aoiName, MatchBy::kName, kDisablePrefix, 0); });
}

// Matches the group text by prefix too, but the log lines name each AOI changed, not the group.
TR_EXPORT int TR_API tr_EnableAOIGroup(const char* aoiGroup) {
  return GuardedCall(ListFunction("tr_EnableAOIGroup"),
                     [&] { return ChangeMatching(aoiGroup, MatchBy::kGroup, kEnablePrefix, 1); });
}

TR_EXPORT int TR_API tr_DisableAOIGroup(const char* aoiGroup) {
  return GuardedCall(ListFunction("tr_DisableAOIGroup"),
                     [&] { return ChangeMatching(aoiGroup, MatchBy::kGroup, kDisablePrefix, 0); });
}

TR_EXPORT int TR_API tr_ClearAOI(void) {
  return GuardedCall(ListFunction("tr_ClearAOI"), [] { return ClearAOI(); });
}

// Has its own entry because it does not touch the AOI entries: its failure code is
// RC_WRONG_PARAMETER, not the list error.
TR_EXPORT int TR_API tr_SetAOIMinimumDwell(int milliseconds) {
  return GuardedCall({"tr_SetAOIMinimumDwell", RC_WRONG_PARAMETER},
                     [&] { return SetAOIMinimumDwell(milliseconds); });
}

TR_EXPORT int TR_API tr_GetAOIOutputValue(int* aoiOutputValue) {
  return GuardedCall({"tr_GetAOIOutputValue", RC_NOT_CONNECTED},
                     [&] { return GetAOIOutputValue(aoiOutputValue); });
}

}  // extern "C"
