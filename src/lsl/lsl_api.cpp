// The LSL outlet's exports.
#include <cstring>
#include <string>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "api/extension_records.h"
#include "lsl/lsl_module.h"
#include "lsl/lsl_outlet.h"

using namespace tiravo;

namespace {

// LSL's own limit on names is generous; these keep the stream descriptions
// and log lines sane.
constexpr std::size_t kMaximumNameLength = 255;

// The limit counts bytes. strnlen looks at no more than 256 of them, so 255 pass, 256 are refused,
// and a very long text is not read to its end.
bool IsName(const char* text, bool mayBeEmpty) {
  if (text == nullptr) return mayBeEmpty;
  const std::size_t length = strnlen(text, kMaximumNameLength + 1);
  return length <= kMaximumNameLength && (mayBeEmpty || length > 0);
}

}  // namespace

extern "C" {

// The names are checked before any string is built from them, since streamName must not be null
// there. A null or empty sourceId is allowed and replaced by one made from the stream name: "Gaze"
// gives "tiravo-Gaze". Streams started under the same name without a sourceId therefore share one
// source.
TR_EXPORT int TR_API tr_StartLslOutlet(const char* streamName, const char* sourceId) {
  return GuardedCall({"tr_StartLslOutlet", RC_LSL_NOT_AVAILABLE}, [&]() -> int {
    if (!IsName(streamName, false) || !IsName(sourceId, true)) return RC_WRONG_PARAMETER;
    const std::string source = sourceId != nullptr && sourceId[0] != '\0'
                                   ? std::string(sourceId)
                                   : std::string("tiravo-") + streamName;
    return StartLslOutlet(streamName, source);
  });
}

// Reports success whatever state the outlet was in, as StopLslOutlet's outcome is not looked at.
TR_EXPORT int TR_API tr_StopLslOutlet(void) {
  return GuardedCall({"tr_StopLslOutlet", RC_SUCCESS}, []() -> int {
    StopLslOutlet();
    return RC_SUCCESS;
  });
}

TR_EXPORT int TR_API tr_GetLslOutletStatus(LslOutletStatusStruct* status) {
  return GuardedCallWithoutStartLine({"tr_GetLslOutletStatus", RC_WRONG_PARAMETER}, [&]() -> int {
    if (!HasRoomFor(status)) return RC_WRONG_PARAMETER;
    // Each counter is loaded on its own, so while the outlet runs the figures may come from
    // slightly different moments and need not add up exactly.
    const LslOutletCounts& counts = Module<LslModule>().counts;
    LslOutletStatusStruct figures{};
    figures.running = counts.running.load() ? 1 : 0;
    figures.samplesSent = counts.samplesSent.load();
    figures.markersSent = counts.markersSent.load();
    figures.samplesLost = counts.samplesLost.load();
    figures.markersLost = counts.markersLost.load();
    figures.steadyToLslMicroseconds = counts.steadyToLslMicroseconds.load();
    FillRecord(status, figures);
    return RC_SUCCESS;
  });
}

}  // extern "C"
