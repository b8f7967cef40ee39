// The server's recorder states, asked with "ET_QRS": a one-off query of both
// recorders, a query of the data recorder alone, and the wait until the
// recorders reach wanted states (the end of a save).
//
// All run on the caller's thread; the receive thread stores each "ET_QRS"
// answer and sets its event. Each question is paired with its own answer
// (reply_waits.h), one question at a time, so that no late answer to one
// query is taken for the answer to the next.
#pragma once

#include <chrono>

#include "link/reply_waits.h"

namespace tiravo {

// State numbers, the same for the data and the video recorder.
namespace recorder_state {
inline constexpr int kReady = 0;
inline constexpr int kRecording = 1;
inline constexpr int kFinish = 2;
inline constexpr int kNotReady = 3;
// For WaitUntilQRS: any state will do.
inline constexpr int kAny = 4;
}  // namespace recorder_state

// Servers before this version know no "ET_QRS".
inline constexpr const char* kRecorderStateQueryVersion = "2.5.3";

// WaitUntilQRS without a sample-clock limit.
inline constexpr int kNoRecorderWaitLimit = -1;
// WaitUntilQRS's result when its limit passed before the states came.
inline constexpr int kRecorderWaitTimedOut = 2;

// The longest a recorder wait runs in wall-clock time, whatever the sample
// clock does. The sample clock stands still when the server is gone, so it
// alone could hold the caller for ever. A server writes the data file of an
// hour's recording within seconds; two minutes leave room for a slow disk or
// a long scene video while a caller whose server has vanished still gets
// control back. tr_Disconnect from another thread ends the wait at once.
inline constexpr std::chrono::milliseconds kRecorderWaitWallClockLimit{120'000};

struct RecorderStates {
  int data = recorder_state::kNotReady;
  int video = recorder_state::kNotReady;
};

// Asks for both recorder states. RC_SUCCESS (states stored),
// RC_RESPONSE_TIMEOUT, RC_SERVER_VERSION_TOO_OLD, RC_SEND_FAILED or
// RC_WAIT_FAILED.
int GetQRSEvent(RecorderStates& states);

// Asks for the data recorder's state: the state number 0 to 3, or
// RC_RESPONSE_TIMEOUT, RC_SERVER_VERSION_TOO_OLD, RC_SEND_FAILED,
// RC_WAIT_FAILED.
int WaitForQRSDataEvent();

// Asks again and again until the data recorder has reported `dataState` and
// the video recorder `videoState` (recorder_state::kAny: any state), or
// `timeoutMs` of sample clock have passed (kNoRecorderWaitLimit: none) or
// `wallClockLimit` has passed. RC_SUCCESS, kRecorderWaitTimedOut,
// RC_NOT_CONNECTED (the connection ended meanwhile),
// RC_SERVER_VERSION_TOO_OLD, RC_SEND_FAILED, RC_WAIT_FAILED, or
// RC_WRONG_PARAMETER for a state outside 0 to 4.
int WaitUntilQRS(int dataState, int videoState, int timeoutMs,
                 std::chrono::milliseconds wallClockLimit = kRecorderWaitWallClockLimit);

// After the save command went out as the question `save` to a server that
// reports its recorder states: waits the standard reply time (1500 ms, one
// re-send of `resend`, 1500 ms more) for a sign that the server took the
// save: its "ET_SAV" confirmation, or a data recorder that has left the
// finished state. The language has no refusal: a save that the server
// refuses (an existing name without overwrite) gets no answer at all, and
// must not hold the caller for the long bound of a save being written.
// RC_SUCCESS, RC_RESPONSE_TIMEOUT, RC_NOT_CONNECTED, RC_SEND_FAILED or
// RC_WAIT_FAILED.
int WaitForSaveAccepted(ReplyQuestion& save, std::string_view resend);

// Waits for the answer to the question with no limit of its own: it ends
// when the answer comes (RC_SUCCESS), when the connection ends
// (RC_NOT_CONNECTED), when the wall-clock limit passes
// (RC_RESPONSE_TIMEOUT) or when waiting fails (RC_WAIT_FAILED).
int WaitForReplyWhileConnected(ReplyQuestion& question, std::chrono::milliseconds wallClockLimit =
                                                            kRecorderWaitWallClockLimit);

// The lifetime of a save's confirmation: it may come at the end of the save.
inline std::chrono::milliseconds SaveAnswerLifetime() {
  return AnswerLifetimeFor(static_cast<int>(kRecorderWaitWallClockLimit.count()));
}

}  // namespace tiravo
