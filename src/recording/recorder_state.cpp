#include "recording/recorder_state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "TiravoAPI.h"
#include "state/library_state.h"
#include "gaze/sample_clock.h"
#include "link/command_formats.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/transport.h"
#include "log/api_logger.h"

namespace tiravo {
namespace {

constexpr int kStateQueryWaitMs = kStandardReplyWaitMs;
// How long WaitUntilQRS waits for a wanted state after each question.
constexpr int kStatePollWaitMs = 100;
// The longest a connection-bound wait sleeps before it looks at the
// connection flag again.
constexpr int kConnectionCheckSliceMs = 100;

// The state events of one recorder in state-number order, so that the index
// WaitForAny returns is the state number.
std::array<platform::Event*, 4> StateEvents(RecorderStateEvents& events) {
  return {&events.ready, &events.recording, &events.finish, &events.notReady};
}

void ClearStateEvents(RecorderStateEvents& events) {
  for (platform::Event* event : StateEvents(events)) event->Reset();
}

// The first state the recorder reports within the time: its number 0 to 3,
// or RC_RESPONSE_TIMEOUT, RC_NOT_CONNECTED (the connection ended) or
// RC_WAIT_FAILED.
int WaitForFirstState(RecorderStateEvents& events, int timeoutMs) {
  const auto e = StateEvents(events);
  const int woken =
      platform::WaitForAny({e[0], e[1], e[2], e[3], &State().disconnectEvent}, timeoutMs);
  if (woken >= 0 && woken < 4) return woken;
  if (woken == 4) return RC_NOT_CONNECTED;
  return woken == platform::kWaitTimeout ? RC_RESPONSE_TIMEOUT : RC_WAIT_FAILED;
}

bool IsState(int result) {
  return result >= recorder_state::kReady && result <= recorder_state::kNotReady;
}

// True once a disconnect has begun or the connection is gone.
bool IsConnectionEnding() {
  const LibraryState& state = State();
  return state.connected != 1 || state.disconnectEvent.IsSet();
}

enum class ConnectedWait { kSignaled, kTimeout, kDisconnected, kFailed };

// Waits for the event, but never past the end of the connection: the
// disconnect signal or a dropped connection flag ends the wait. The event
// wins when both are there, so a reply that made it is never lost.
ConnectedWait WaitWhileConnected(platform::Event& event, int timeoutMs) {
  LibraryState& state = State();
  if (IsConnectionEnding()) return ConnectedWait::kDisconnected;
  switch (platform::WaitForAny({&event, &state.disconnectEvent}, timeoutMs)) {
    case 0:
      return ConnectedWait::kSignaled;
    case 1:
      return ConnectedWait::kDisconnected;
    case platform::kWaitTimeout:
      return state.connected == 1 ? ConnectedWait::kTimeout : ConnectedWait::kDisconnected;
    default:
      return ConnectedWait::kFailed;
  }
}

// The DEBUG_WAIT_QRS lines of one recorder, by state number (kAny last).
using StateLines = std::array<std::string_view, 5>;
constexpr StateLines kDataStateLines = {
    "DEBUG_WAIT_QRS - Data QRS READY received", "DEBUG_WAIT_QRS - Data QRS RECORDING received",
    "DEBUG_WAIT_QRS - Data QRS FINISHED received", "DEBUG_WAIT_QRS - Data QRS NOT READY received",
    "DEBUG_WAIT_QRS - Data QRS ANY received"};
constexpr StateLines kVideoStateLines = {
    "DEBUG_WAIT_QRS - Video QRS READY received", "DEBUG_WAIT_QRS - Video QRS RECORDING received",
    "DEBUG_WAIT_QRS - Video QRS FINISHED received", "DEBUG_WAIT_QRS - Video QRS NOT READY received",
    "DEBUG_WAIT_QRS - Video QRS ANY received"};

// One recorder that WaitUntilQRS watches for its wanted state.
struct RecorderWatch {
  int wanted;
  RecorderStateEvents& events;
  const StateLines& lines;
  bool seen = false;

  // After a question: waits briefly for the wanted state unless it has been
  // seen. RC_SUCCESS whether or not it came, else RC_NOT_CONNECTED or
  // RC_WAIT_FAILED.
  int Poll() {
    if (seen) return RC_SUCCESS;
    if (wanted != recorder_state::kAny) {
      switch (WaitWhileConnected(*StateEvents(events)[wanted], kStatePollWaitMs)) {
        case ConnectedWait::kSignaled:
          break;
        case ConnectedWait::kTimeout:
          return RC_SUCCESS;
        case ConnectedWait::kDisconnected:
          return RC_NOT_CONNECTED;
        case ConnectedWait::kFailed:
          return RC_WAIT_FAILED;
      }
    }
    seen = true;
    Logger().LogCategory(Logger().categories().waitRecorderState, lines[wanted]);
    return RC_SUCCESS;
  }
};

bool IsWantedState(int state) {
  return state >= recorder_state::kReady && state <= recorder_state::kAny;
}

}  // namespace

int GetQRSEvent(RecorderStates& states) {
  Logger().LogMask(log_mask::kSteps, "Start GetQRSEvent Function");
  if (!IsVersionHigherOrEqualThan(kRecorderStateQueryVersion)) return RC_SERVER_VERSION_TOO_OLD;
  ReplyEvents& replies = Replies();
  ClearStateEvents(replies.dataRecorder);
  ClearStateEvents(replies.videoRecorder);
  if (SendRawCommand(commands::QueryRecorderState()) != RC_SUCCESS) return RC_SEND_FAILED;
  // The server names both recorders in one reply, also without a video recorder.
  const int data = WaitForFirstState(replies.dataRecorder, kStateQueryWaitMs);
  if (!IsState(data)) return data;
  const int video = WaitForFirstState(replies.videoRecorder, kStateQueryWaitMs);
  if (!IsState(video)) return video;
  states = {data, video};
  return RC_SUCCESS;
}

int WaitForQRSDataEvent() {
  Logger().LogMask(log_mask::kSteps, "Start WaitForQRSDataEvent Function");
  if (!IsVersionHigherOrEqualThan(kRecorderStateQueryVersion)) return RC_SERVER_VERSION_TOO_OLD;
  RecorderStateEvents& events = Replies().dataRecorder;
  ClearStateEvents(events);
  if (SendRawCommand(commands::QueryRecorderState()) != RC_SUCCESS) return RC_SEND_FAILED;
  return WaitForFirstState(events, kStateQueryWaitMs);
}

int WaitUntilQRS(int dataState, int videoState, int timeoutMs,
                 std::chrono::milliseconds wallClockLimit) {
  ApiLogger& logger = Logger();
  const DebugFlag& category = logger.categories().waitRecorderState;
  logger.LogMask(log_mask::kSteps, "Start WaitUntilQRS Function");
  logger.LogCategoryNumber(
      category, "DEBUG_WAIT_QRS - Wait for Data QRS: ", static_cast<long long>(dataState));
  logger.LogCategoryNumber(
      category, "DEBUG_WAIT_QRS - Wait for Video QRS: ", static_cast<long long>(videoState));
  if (!IsWantedState(dataState) || !IsWantedState(videoState)) return RC_WRONG_PARAMETER;
  if (!IsVersionHigherOrEqualThan(kRecorderStateQueryVersion)) return RC_SERVER_VERSION_TOO_OLD;

  // The limit is an unsigned 32-bit count of microseconds: "no limit" (-1)
  // would wrap to 4 294 966 296 us, about 71 minutes of sample clock. The
  // wall-clock limit ends such a wait long before, so without a limit the
  // sample clock is not read at all: its first sample after a connect jumps
  // from the time since load to the server's time and would end the wait at
  // once, before the save is done.
  const bool sampleClockLimited = timeoutMs != kNoRecorderWaitLimit;
  const std::int64_t limitUs =
      static_cast<std::uint32_t>(static_cast<std::int64_t>(timeoutMs) * 1000);
  std::int64_t startUs = 0;
  if (sampleClockLimited) GetCurrentTimestamp(startUs);
  const platform::HighResTimer wallClock;
  const std::int64_t wallClockLimitUs =
      std::chrono::duration_cast<std::chrono::microseconds>(wallClockLimit).count();

  ReplyEvents& replies = Replies();
  // Only answers to this wait's questions count: a state reported before it
  // began (a late or repeated reply) must not end a save that is not done.
  ClearStateEvents(replies.dataRecorder);
  ClearStateEvents(replies.videoRecorder);
  RecorderWatch data{dataState, replies.dataRecorder, kDataStateLines};
  RecorderWatch video{videoState, replies.videoRecorder, kVideoStateLines};
  const std::string query = commands::QueryRecorderState();
  for (;;) {
    if (SendRawCommand(query) != RC_SUCCESS) {
      // A disconnect closes the sockets: then it is the connection that ended.
      return IsConnectionEnding() ? RC_NOT_CONNECTED : RC_SEND_FAILED;
    }
    logger.LogCategory(category, "DEBUG_WAIT_QRS - ET_QRS sent");
    if (int result = data.Poll(); result != RC_SUCCESS) return result;
    if (int result = video.Poll(); result != RC_SUCCESS) return result;
    // Checked before the limits: states that came in time always count.
    if (data.seen && video.seen) {
      logger.LogCategory(category, "DEBUG_WAIT_QRS - Data and Video QRS received");
      return RC_SUCCESS;
    }
    if (wallClock.ElapsedMicroseconds() > wallClockLimitUs) break;
    if (sampleClockLimited) {
      std::int64_t nowUs = startUs;
      GetCurrentTimestamp(nowUs);
      if (nowUs - startUs > limitUs) break;
    }
  }
  logger.LogCategory(category, "DEBUG_WAIT_QRS - Wait for QRS TIMEOUT");
  return kRecorderWaitTimedOut;
}

int WaitForSaveAccepted(platform::Event& confirmation, std::string_view resend) {
  Logger().LogMask(log_mask::kSteps, "Start WaitForSaveAccepted Function");
  LibraryState& state = State();
  RecorderStateEvents& data = Replies().dataRecorder;
  ClearStateEvents(data);
  const std::string query = commands::QueryRecorderState();
  for (int period = 0; period < 2; ++period) {
    // The standard wait: one re-send of the save after the first period.
    if (period == 1 && SendRawCommand(resend) != RC_SUCCESS) {
      return IsConnectionEnding() ? RC_NOT_CONNECTED : RC_SEND_FAILED;
    }
    const platform::HighResTimer elapsed;
    while (elapsed.ElapsedMicroseconds() < std::int64_t{kStandardReplyWaitMs} * 1000) {
      if (SendRawCommand(query) != RC_SUCCESS) {
        return IsConnectionEnding() ? RC_NOT_CONNECTED : RC_SEND_FAILED;
      }
      // A finished recorder is what the save started from: it tells nothing.
      switch (platform::WaitForAny(
          {&confirmation, &data.ready, &data.recording, &data.notReady, &state.disconnectEvent},
          kStatePollWaitMs)) {
        case 0:
        case 1:
        case 2:
        case 3:
          return RC_SUCCESS;
        case 4:
          return RC_NOT_CONNECTED;
        case platform::kWaitTimeout:
          break;
        default:
          return RC_WAIT_FAILED;
      }
    }
  }
  return RC_RESPONSE_TIMEOUT;
}

int WaitForReplyWhileConnected(platform::Event& event, std::chrono::milliseconds wallClockLimit) {
  Logger().LogMask(log_mask::kSteps, "Start WaitForEvent Function");
  const platform::HighResTimer wallClock;
  const std::int64_t limitUs =
      std::chrono::duration_cast<std::chrono::microseconds>(wallClockLimit).count();
  for (;;) {
    const std::int64_t remainingUs = limitUs - wallClock.ElapsedMicroseconds();
    if (remainingUs <= 0) return RC_RESPONSE_TIMEOUT;
    const int sliceMs = static_cast<int>(
        std::min<std::int64_t>(kConnectionCheckSliceMs, (remainingUs + 999) / 1000));
    switch (WaitWhileConnected(event, sliceMs)) {
      case ConnectedWait::kSignaled:
        return RC_SUCCESS;
      case ConnectedWait::kTimeout:
        break;
      case ConnectedWait::kDisconnected:
        return RC_NOT_CONNECTED;
      case ConnectedWait::kFailed:
        return RC_WAIT_FAILED;
    }
  }
}

}  // namespace tiravo
