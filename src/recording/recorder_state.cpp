#include "recording/recorder_state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "TiravoAPI.h"
#include "gaze/sample_clock.h"
#include "link/command_formats.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

constexpr int kStateQueryWaitMs = kStandardReplyWaitMs;
// How often WaitUntilQRS and WaitForSaveAccepted ask again at most.
constexpr int kStatePollPeriodMs = 100;
// The longest a connection-bound wait sleeps before it looks at the
// connection flag again.
constexpr int kConnectionCheckSliceMs = 100;

bool IsState(int state) {
  return state >= recorder_state::kReady && state <= recorder_state::kNotReady;
}

// True once a disconnect has begun or the connection is gone.
bool IsConnectionEnding() {
  const LibraryState& state = State();
  return !state.connection.IsConnected() || state.disconnectEvent.IsSet();
}

// A failed send: a disconnect closes the sockets, and then it is the
// connection that ended.
int SendFailure() { return IsConnectionEnding() ? RC_NOT_CONNECTED : RC_SEND_FAILED; }

// One "ET_QRS" question, as a ReplyQuestion of the state answers.
class StateQuestion {
 public:
  StateQuestion()
      : question_(Replies().recorderStates.answered, AnswerLifetimeFor(kStateQueryWaitMs)) {}
  int Send() {
    return question_.Send(commands::QueryRecorderState()) == RC_SUCCESS ? RC_SUCCESS
                                                                        : SendFailure();
  }
  ReplyQuestion& question() { return question_; }
  // The states of the answer (once it came).
  RecorderStateReply::States States() const { return Replies().recorderStates.Newest(); }

 private:
  ReplyQuestion question_;
};

// Asks once and waits for the answer to this question: RC_SUCCESS with the
// states, or RC_RESPONSE_TIMEOUT, RC_SEND_FAILED, RC_NOT_CONNECTED,
// RC_WAIT_FAILED.
int AskStates(RecorderStateReply::States& states) {
  StateQuestion question;
  if (int result = question.Send(); result != RC_SUCCESS) return result;
  if (int result = question.question().Wait(kStateQueryWaitMs); result != RC_SUCCESS) {
    return result;
  }
  states = question.States();
  return RC_SUCCESS;
}

// Sleeps `ms` unless the connection ends first: RC_SUCCESS or RC_NOT_CONNECTED.
int PauseWhileConnected(int ms) {
  if (ms <= 0) return RC_SUCCESS;
  return State().disconnectEvent.Wait(ms) == platform::WaitResult::kTimeout ? RC_SUCCESS
                                                                            : RC_NOT_CONNECTED;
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
  const StateLines& lines;
  bool seen = false;

  // After an answer (or, for kAny, once asked): notes the state if it is
  // the wanted one.
  void Note(int state) {
    if (seen || (wanted != recorder_state::kAny && state != wanted)) return;
    seen = true;
    Logger().LogCategory(Logger().categories().waitRecorderState, lines[wanted]);
  }
  bool NeedsAnswer() const { return !seen && wanted != recorder_state::kAny; }
};

bool IsWantedState(int state) {
  return state >= recorder_state::kReady && state <= recorder_state::kAny;
}

}  // namespace

int GetQRSEvent(RecorderStates& states) {
  Logger().LogMask(log_mask::kSteps, "Start GetQRSEvent Function");
  if (!IsVersionHigherOrEqualThan(kRecorderStateQueryVersion)) return RC_SERVER_VERSION_TOO_OLD;
  RecorderStateReply::States answer;
  if (int result = AskStates(answer); result != RC_SUCCESS) return result;
  // The server names both recorders in one reply, also without a video
  // recorder; an answer without a known state for each is no state.
  if (!IsState(answer.data) || !IsState(answer.video)) return RC_RESPONSE_TIMEOUT;
  states = {answer.data, answer.video};
  return RC_SUCCESS;
}

int WaitForQRSDataEvent() {
  Logger().LogMask(log_mask::kSteps, "Start WaitForQRSDataEvent Function");
  if (!IsVersionHigherOrEqualThan(kRecorderStateQueryVersion)) return RC_SERVER_VERSION_TOO_OLD;
  RecorderStateReply::States answer;
  if (int result = AskStates(answer); result != RC_SUCCESS) return result;
  return IsState(answer.data) ? answer.data : RC_RESPONSE_TIMEOUT;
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

  // Only answers to this wait's own questions count, one question at a
  // time: a state reported before it began, or the late answer to an
  // earlier question, must not end a save that is not done; and no
  // question of this wait is left whose late answer a later one could take.
  RecorderWatch data{dataState, kDataStateLines};
  RecorderWatch video{videoState, kVideoStateLines};
  for (;;) {
    // The flag may drop before the signal is raised.
    if (IsConnectionEnding()) return RC_NOT_CONNECTED;
    const platform::HighResTimer poll;
    StateQuestion question;
    if (int result = question.Send(); result != RC_SUCCESS) return result;
    logger.LogCategory(category, "DEBUG_WAIT_QRS - ET_QRS sent");
    if (data.NeedsAnswer() || video.NeedsAnswer()) {
      // A lost answer is a question without an answer: the next one asks again.
      switch (const int result = question.question().Wait(kStateQueryWaitMs)) {
        case RC_SUCCESS:
          data.Note(question.States().data);
          video.Note(question.States().video);
          break;
        case RC_RESPONSE_TIMEOUT:
          break;
        default:
          return result;  // RC_NOT_CONNECTED, RC_WAIT_FAILED
      }
    } else {
      data.Note(recorder_state::kAny);
      video.Note(recorder_state::kAny);
    }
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
    const int pauseMs = kStatePollPeriodMs - static_cast<int>(poll.ElapsedMicroseconds() / 1000);
    if (int result = PauseWhileConnected(pauseMs); result != RC_SUCCESS) return result;
  }
  logger.LogCategory(category, "DEBUG_WAIT_QRS - Wait for QRS TIMEOUT");
  return kRecorderWaitTimedOut;
}

int WaitForSaveAccepted(ReplyQuestion& save, std::string_view resend) {
  Logger().LogMask(log_mask::kSteps, "Start WaitForSaveAccepted Function");
  for (int period = 0; period < 2; ++period) {
    // The standard wait: one re-send of the save after the first period.
    if (period == 1 && save.Send(resend) != RC_SUCCESS) return SendFailure();
    const platform::HighResTimer elapsed;
    while (elapsed.ElapsedMicroseconds() < std::int64_t{kStandardReplyWaitMs} * 1000) {
      const platform::HighResTimer poll;
      StateQuestion question;
      if (int result = question.Send(); result != RC_SUCCESS) return result;
      // Each state question is waited out (bounded) before the next goes,
      // also past the period's end, so none is left for a later call.
      const FirstAnswer answer =
          WaitForFirstAnswer({&save, &question.question()}, kStateQueryWaitMs);
      if (answer.result == RC_SUCCESS) {
        if (answer.index == 0) return RC_SUCCESS;
        // A finished recorder is what the save started from: it tells nothing.
        const int data = question.States().data;
        if (IsState(data) && data != recorder_state::kFinish) return RC_SUCCESS;
      } else if (answer.result != RC_RESPONSE_TIMEOUT) {
        return answer.result;  // RC_NOT_CONNECTED, RC_WAIT_FAILED
      }
      const int pauseMs = kStatePollPeriodMs - static_cast<int>(poll.ElapsedMicroseconds() / 1000);
      if (pauseMs > 0) {
        // The pause before the next question still watches for the confirmation.
        if (const int result = save.Wait(pauseMs); result != RC_RESPONSE_TIMEOUT) return result;
      }
    }
  }
  return save.Answered() ? RC_SUCCESS : RC_RESPONSE_TIMEOUT;
}

int WaitForReplyWhileConnected(ReplyQuestion& question, std::chrono::milliseconds wallClockLimit) {
  Logger().LogMask(log_mask::kSteps, "Start WaitForEvent Function");
  const platform::HighResTimer wallClock;
  const std::int64_t limitUs =
      std::chrono::duration_cast<std::chrono::microseconds>(wallClockLimit).count();
  for (;;) {
    if (IsConnectionEnding()) return question.Answered() ? RC_SUCCESS : RC_NOT_CONNECTED;
    const std::int64_t remainingUs = limitUs - wallClock.ElapsedMicroseconds();
    if (remainingUs <= 0) return question.Answered() ? RC_SUCCESS : RC_RESPONSE_TIMEOUT;
    const int sliceMs = static_cast<int>(
        std::min<std::int64_t>(kConnectionCheckSliceMs, (remainingUs + 999) / 1000));
    switch (const int result = question.Wait(sliceMs)) {
      case RC_RESPONSE_TIMEOUT:
        break;
      default:
        return result;  // RC_SUCCESS, RC_NOT_CONNECTED, RC_WAIT_FAILED
    }
  }
}

}  // namespace tiravo
