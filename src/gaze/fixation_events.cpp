/*
 * Turns the server's fixation start and end messages into event records and hands them to polling
 * callers and to the event callback. A handler decodes the text into a local record, and a
 * complete one goes through the AOI test, the polled store and the callback store, in that order.
 * The getters read the polled store without waiting for its lock. The detection parameters take
 * the other direction: they are checked, stored and sent to the server.
 */
#include "gaze/fixation_events.h"

#include <cstdint>
#include <tuple>

#include "api/api_guard.h"
#include "gaze/gaze_module.h"
#include "gaze/sample_hooks.h"
#include "gaze/stream_statistics.h"
#include "link/command_formats.h"
#include "link/text_fields.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {

EventDetectionParameters& EventDetection() { return Module<GazeModule>().eventDetection; }

namespace {

// The event's tokens in order; remembers when the text ran out.
class EventTokens {
 public:
  // Skips the leading token, so that the first one handed out is the eye.
  explicit EventTokens(std::string_view text) : tokens_(text) { tokens_.Next(); }

  // The flag stays set once a token was missing, so a decoder can read all its fields in a row and
  // test missing() once at the end.
  std::string_view Next() {
    const std::string_view token = tokens_.Next();
    if (token.empty()) missing_ = true;
    return token;
  }
  // Only the token's first character counts. The blank for a missing token avoids front() on an
  // empty view, which is undefined.
  char NextEye() {
    const std::string_view token = Next();
    return token.empty() ? ' ' : token.front();
  }
  std::int64_t NextTime() { return ParseInt64(Next()); }
  double NextDouble() { return ParseDouble(Next()); }
  bool missing() const { return missing_; }

 private:
  Tokenizer tokens_;
  bool missing_ = false;
};

// What the getters see before the first event: a start time not above 0
// counts as "no event".
GazeEventStruct InitialEvent() {
  GazeEventStruct event{};
  event.eventType = ' ';
  event.eye = ' ';
  event.startTime = -1;
  event.endTime = -1;
  event.duration = -1;
  event.positionX = -1.0;
  event.positionY = -1.0;
  return event;
}

LatestRecord<GazeEventStruct>& PolledStore() { return Module<GazeModule>().polledEvent.store; }

// Receive thread: the common steps of both handlers after decoding.
void PublishEvent(const GazeEventStruct& event) {
  // The callback store comes last because it can block, or drop the record once disconnectEvent is
  // set; by then pollers can already get the event.
  CheckAOIHitOnFixation(event);
  PolledStore().Publish(event);
  NoteEventPublished(event);
  // Waits here while an event callback runs.
  EventCallbackStore().Publish(event, State().disconnectEvent);
}

// The two lines are log texts only; `resolve` is the decoder that makes the handlers differ. A
// message that does not decode is counted as rejected and reaches no store.
void HandleEvent(std::string_view receivedLine, std::string_view resolveLine,
                 int (*resolve)(std::string_view, GazeEventStruct&), std::string_view text) {
  ApiLogger& logger = Logger();
  if (logger.Selects(log_mask::kReceived)) logger.LogMask(log_mask::kReceived, receivedLine);
  if (logger.Selects(log_mask::kSteps)) logger.LogMask(log_mask::kSteps, resolveLine);
  GazeEventStruct event;
  // A decoder leaves `event` unwritten when it fails, so this return must stay ahead of any use of
  // it.
  if (resolve(text, event) != RC_SUCCESS) {
    NoteRejectedDatagram();
    return;
  }
  PublishEvent(event);
}

// The connection is tested before the pointer: a null `out` while disconnected gives
// RC_NOT_CONNECTED, not RC_WRONG_PARAMETER.
template <class Out, class Convert>
int PollEvent(Out* out, EventKey& lastKey, Convert convert) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (out == nullptr) return RC_WRONG_PARAMETER;
  return PollLatest(
      PolledStore(), lastKey, *out, [](const GazeEventStruct& e) { return e.startTime <= 0; },
      [](const GazeEventStruct& e) {
        // The end time belongs in the key because both events of a fixation share start and eye:
        // (5000, 0, 'l') and (5000, 9000, 'l') count as two events.
        return EventKey{e.startTime, e.endTime, e.eye};
      },
      convert);
}

// The times become doubles, which hold whole numbers exactly up to 2^53; beyond that they are
// rounded.
GazeEvent32Struct ToGazeEvent32(const GazeEventStruct& event) {
  GazeEvent32Struct out{};
  out.startTime = static_cast<double>(event.startTime);
  out.endTime = static_cast<double>(event.endTime);
  out.duration = static_cast<double>(event.duration);
  out.positionX = event.positionX;
  out.positionY = event.positionY;
  out.eventType = event.eventType;
  out.eye = event.eye;
  return out;
}

// Negative values are refused before anything is sent; 0 is accepted. The values are stored before
// the second command goes out, so they stay stored even when its result is an error.
int SetEventDetectionParameter(int minDuration, int maxDispersion) {
  if (minDuration < 0 || maxDispersion < 0) return RC_WRONG_PARAMETER;
  SendRawCommand(commands::StopEvents());  // its result does not matter
  EventDetectionParameters& parameters = EventDetection();
  parameters.minDuration = minDuration;
  parameters.maxDispersion = maxDispersion;
  return SendRawCommand(commands::EventDetection(minDuration, maxDispersion));
}

}  // namespace

// Each call consumes one token, so the statements must keep the message's order: eye, start time,
// x, y. The tokens l, 5000, 640, 360 give a start at 5000 with end and duration 0.
int ResolveStartEvent(std::string_view text, GazeEventStruct& event) {
  EventTokens tokens(text);
  GazeEventStruct decoded{};
  decoded.eventType = 'F';
  decoded.eye = tokens.NextEye();
  decoded.startTime = tokens.NextTime();
  decoded.endTime = 0;
  decoded.duration = 0;
  decoded.positionX = tokens.NextDouble();
  decoded.positionY = tokens.NextDouble();
  if (tokens.missing()) return kEventTooFewTokens;
  event = decoded;
  return RC_SUCCESS;
}

// Token order: eye, start, end, duration, x, y. The unused duration must still be consumed, or it
// would be read as x. Start 5000 and end 9000 give a duration of 4000, whatever the server's token
// says.
int ResolveEndEvent(std::string_view text, GazeEventStruct& event) {
  EventTokens tokens(text);
  GazeEventStruct decoded{};
  decoded.eventType = 'F';
  decoded.eye = tokens.NextEye();
  decoded.startTime = tokens.NextTime();
  decoded.endTime = tokens.NextTime();
  tokens.Next();  // the server's duration: computed from the two times instead
  // Wrapping subtraction: hostile times near the int64 limits must not overflow.
  decoded.duration = static_cast<std::int64_t>(static_cast<std::uint64_t>(decoded.endTime) -
                                               static_cast<std::uint64_t>(decoded.startTime));
  decoded.positionX = tokens.NextDouble();
  decoded.positionY = tokens.NextDouble();
  if (tokens.missing()) return kEventTooFewTokens;
  event = decoded;
  return RC_SUCCESS;
}

// This counts as a publication, so the store's sequence is already 1 before the first real event.
PolledEventStore::PolledEventStore() { store.Publish(InitialEvent()); }

CallbackRecord<GazeEventStruct>& EventCallbackStore() {
  return Module<GazeModule>().eventCallbackStore;
}

void HandleFixationStartMessage(std::string_view text, std::size_t) {
  HandleEvent("ET_FIX received", "Start ResolveStartEvent Function", ResolveStartEvent, text);
}

void HandleFixationEndMessage(std::string_view text, std::size_t) {
  HandleEvent("ET_EFX received", "Start ResolveEndEvent Function", ResolveEndEvent, text);
}

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_GetEvent(GazeEventStruct* event) {
  return GuardedCall({"tr_GetEvent", RC_NO_VALID_DATA}, [&]() -> int {
    return PollEvent(event, Module<GazeModule>().lastPolledEvent,
                     [](const GazeEventStruct& e) { return e; });
  });
}

// Has its own key, so a caller that uses both getters can get the same event as new once from
// each.
extern "C" TR_EXPORT int TR_API tr_GetEvent32(GazeEvent32Struct* event) {
  return GuardedCall({"tr_GetEvent32", RC_NO_VALID_DATA}, [&]() -> int {
    return PollEvent(event, Module<GazeModule>().lastPolledEvent32, ToGazeEvent32);
  });
}

extern "C" TR_EXPORT int TR_API tr_SetEventDetectionParameter(int minDuration, int maxDispersion) {
  return GuardedCall({"tr_SetEventDetectionParameter", RC_SEND_FAILED}, [&]() -> int {
    return SetEventDetectionParameter(minDuration, maxDispersion);
  });
}
