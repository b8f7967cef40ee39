// Fixation events: the server's "ET_FIX" (a fixation started) and "ET_EFX"
// (it ended) datagrams, the newest event, the stores that callers poll and
// that the event callback thread delivers.
//
// A fixation gives two events: the start (end time and duration 0) and the
// end (end time and the duration computed from the two times; the server's
// own duration token is not used). Only the newest event is kept.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "TiravoAPI.h"
#include "gaze/latest_record.h"

namespace tiravo {

// The two fixation-detection parameters passed to the server unchanged;
// they live as long as the library (not reset at disconnect).
struct EventDetectionParameters {
  std::atomic<int> minDuration{80};
  std::atomic<int> maxDispersion{100};
};
EventDetectionParameters& EventDetection();

// The newest event for the polling getters; holds an event that counts as
// "no event" from its creation on.
struct PolledEventStore {
  LatestRecord<GazeEventStruct> store;
  PolledEventStore();
};

// The times and eye of the event a getter returned last.
using EventKey = std::tuple<std::int64_t, std::int64_t, char>;

// The decoders; RC_SUCCESS, or kEventTooFewTokens when the datagram ends
// before its last token (`event` is then untouched). Pure functions.
inline constexpr int kEventTooFewTokens = 502;
int ResolveStartEvent(std::string_view text, GazeEventStruct& event);
int ResolveEndEvent(std::string_view text, GazeEventStruct& event);

// The "ET_FIX" and "ET_EFX" handlers of the dispatch table.
void HandleFixationStartMessage(std::string_view text, std::size_t datagramLength);
void HandleFixationEndMessage(std::string_view text, std::size_t datagramLength);

// The store of the event callback thread.
CallbackRecord<GazeEventStruct>& EventCallbackStore();

}  // namespace tiravo
