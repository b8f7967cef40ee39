// The recording exports: start, stop, pause, continue and clear the server's
// recording, save it under a file name, put a remark into it, and pause or
// resume eye tracking. Before most commands the recorder's state is asked
// for, and a state that does not fit refuses the command before it is sent.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "gaze/record_taps.h"
#include "link/command_formats.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "platform/steady_clock.h"
#include "recording/recorder_state.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

using namespace recorder_state;

// The data and the video file name are each held in a buffer of this size,
// terminating zero included; a longer name is refused, never cut.
constexpr std::size_t kFileNameBufferSize = 256;

// A set of recorder states, one bit per state number.
using StateSet = unsigned;

constexpr StateSet States(std::initializer_list<int> states) {
  StateSet set = 0;
  for (const int state : states) set |= 1u << state;
  return set;
}

// RC_RECORDING_EMPTY .. RC_RECORDER_NOT_READY for a refused state (in state
// order), else RC_SUCCESS.
int RefusalOf(int state, StateSet refused) {
  const bool known = state >= kReady && state <= kNotReady;
  return known && (refused >> state & 1u) != 0 ? RC_RECORDING_EMPTY + state : RC_SUCCESS;
}

// The start of every recording export.
int CheckConnectedDevice() {
  const LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  if (state.tracker.deviceKind == device_kind::kNone) return RC_WRONG_DEVICE;
  return RC_SUCCESS;
}

// ORM trackers record the scene video beside the data.
bool HasVideoRecorder() { return State().tracker.deviceKind == device_kind::kOrm; }

// A caller's text that may go into a command: present and unable to end
// the command or its quoted field early.
bool IsUsableText(const char* text) { return text != nullptr && commands::IsSafeCommandText(text); }

// A command to both recorders, checked against both states.
struct BothRecordersCommand {
  std::string dataCommand;
  std::string videoCommand;  // sent only to trackers with a video recorder
  PlainReply reply;          // awaited for the data command
  StateSet refusedData;
  StateSet refusedVideo;
};

int ControlBothRecorders(const BothRecordersCommand& command) {
  if (int result = CheckConnectedDevice(); result != RC_SUCCESS) return result;
  const bool video = HasVideoRecorder();
  // A failed query does not block the command: it is sent unchecked.
  if (RecorderStates states; GetQRSEvent(states) == RC_SUCCESS) {
    if (int refusal = RefusalOf(states.data, command.refusedData); refusal != RC_SUCCESS) {
      return refusal;
    }
    if (video) {
      if (int refusal = RefusalOf(states.video, command.refusedVideo); refusal != RC_SUCCESS) {
        return refusal;
      }
    }
  }
  // Only the reply to this command may end its wait.
  ReplyQuestion question(Replies().Plain(command.reply),
                         AnswerLifetimeFor(2 * kStandardReplyWaitMs));
  if (int result = question.Send(command.dataCommand); result != RC_SUCCESS) return result;
  if (video) {
    if (int result = SendRawCommand(command.videoCommand); result != RC_SUCCESS) return result;
  }
  return WaitForEventDefault(question, command.dataCommand);
}

// A command to the data recorder, checked against its state.
struct DataRecorderCommand {
  std::string command;
  std::string resend;  // what a re-send after the first wait sends
  PlainReply reply;
  StateSet refused;
  std::optional<std::string> videoCommand{};  // follows for trackers with a video recorder
};

int ControlDataRecorder(const DataRecorderCommand& command) {
  // Anything but a state (a failed query) lets the command go out unchecked.
  if (int refusal = RefusalOf(WaitForQRSDataEvent(), command.refused); refusal != RC_SUCCESS) {
    return refusal;
  }
  // Only the reply to this command may end its wait.
  ReplyQuestion question(Replies().Plain(command.reply),
                         AnswerLifetimeFor(2 * kStandardReplyWaitMs));
  if (int result = question.Send(command.command); result != RC_SUCCESS) return result;
  if (command.videoCommand && HasVideoRecorder()) {
    if (int result = SendRawCommand(*command.videoCommand); result != RC_SUCCESS) return result;
  }
  return WaitForEventDefault(question, command.resend);
}

int StartRecording() {
  return ControlBothRecorders({commands::StartRecording(), commands::StartVideoRecording(),
                               PlainReply::kStartRecording, States({kRecording, kNotReady}),
                               States({kRecording, kFinish, kNotReady})});
}

int StopRecording() {
  return ControlBothRecorders({commands::StopRecording(), commands::StopVideoRecording(),
                               PlainReply::kStopRecording, States({kReady, kFinish, kNotReady}),
                               States({kReady, kFinish, kNotReady})});
}

int PauseRecording() {
  if (int result = CheckConnectedDevice(); result != RC_SUCCESS) return result;
  const std::string command = commands::PauseRecording();
  return ControlDataRecorder(
      {command, command, PlainReply::kPauseRecording, States({kReady, kFinish, kNotReady})});
}

int ContinueRecording(const char* message) {
  if (int result = CheckConnectedDevice(); result != RC_SUCCESS) return result;
  if (!IsUsableText(message)) return RC_WRONG_PARAMETER;
  // The caller's text is glued to the word; a re-send carries the word alone.
  return ControlDataRecorder({commands::ContinueRecording(message), commands::ContinueRecording(""),
                              PlainReply::kContinueRecording, States({kReady, kNotReady})});
}

int ClearRecordingBuffer() {
  if (int result = CheckConnectedDevice(); result != RC_SUCCESS) return result;
  const std::string command = commands::ClearRecordingBuffer();
  return ControlDataRecorder({command, command, PlainReply::kClearBuffer,
                              States({kReady, kRecording, kNotReady}),
                              commands::ClearVideoBuffer()});
}

// Waits until the server has written the recording: its recorders are READY
// again (both for trackers with a video recorder), or, from a non-video
// server that cannot be asked for its states, until it confirms "ET_SAV".
// RC_SUCCESS only for a save the server completed (or, from a video server
// without the state query, once the commands went out: there is nothing to
// ask it); otherwise why the wait ended without a completed save.
int WaitForSaveEnd(bool video, ReplyQuestion& save) {
  const int result = WaitUntilQRS(kReady, video ? kReady : kAny, kNoRecorderWaitLimit);
  if (result == RC_SERVER_VERSION_TOO_OLD && !video) {
    if (int plain = WaitForReplyWhileConnected(save); plain != RC_SUCCESS) {
      return plain;
    }
  }
  Logger().LogCategoryNumber(Logger().categories().waitRecorderState,
                             "DEBUG_WAIT_QRS - WaitUntilQRS: ", static_cast<long long>(result));
  switch (result) {
    case RC_SUCCESS:
    case RC_SERVER_VERSION_TOO_OLD:
      return RC_SUCCESS;
    case kRecorderWaitTimedOut:
      return RC_RESPONSE_TIMEOUT;
    default:
      return result;  // RC_NOT_CONNECTED, RC_SEND_FAILED, RC_WAIT_FAILED
  }
}

// How the save commands went out.
enum class SaveSent {
  kChecked,    // after the recorder states allowed them
  kUnchecked,  // to a server that cannot be asked for its states
};

// The save commands sent to the recorders whose state allows them:
// RC_SUCCESS with how they went out, else why nothing was saved.
// The data command goes out as the question `save`, whose confirmation
// ("ET_SAV") alone may end the save's waits.
int SendSaveCommands(const std::string& dataCommand, const std::optional<std::string>& videoCommand,
                     ReplyQuestion& save, SaveSent& sent) {
  constexpr StateSet kRefused = States({kReady, kRecording, kNotReady});
  RecorderStates states;
  switch (const int query = GetQRSEvent(states)) {
    case RC_SUCCESS:
      sent = SaveSent::kChecked;
      if (int refusal = RefusalOf(states.data, kRefused); refusal != RC_SUCCESS) return refusal;
      if (int result = save.Send(dataCommand); result != RC_SUCCESS) return result;
      if (!videoCommand) return RC_SUCCESS;
      if (int refusal = RefusalOf(states.video, kRefused); refusal != RC_SUCCESS) return refusal;
      return SendRawCommand(*videoCommand);
    case RC_SERVER_VERSION_TOO_OLD:
      sent = SaveSent::kUnchecked;
      if (int result = save.Send(dataCommand); result != RC_SUCCESS) return result;
      return videoCommand ? SendRawCommand(*videoCommand) : RC_SUCCESS;
    default:
      // No state (time-out, failed send or wait): nothing is sent, nothing saved.
      return query;
  }
}

// Sends the save commands and waits for the end of the save.
int SendAndAwaitSave(const std::string& dataCommand, const std::optional<std::string>& videoCommand,
                     bool video, ReplyQuestion& save) {
  SaveSent sent = SaveSent::kChecked;
  if (int result = SendSaveCommands(dataCommand, videoCommand, save, sent); result != RC_SUCCESS) {
    return result;
  }
  // A server that can be asked tells within the standard wait whether it
  // took the save; only then may the wait run to the long bound.
  if (sent == SaveSent::kChecked) {
    if (int accepted = WaitForSaveAccepted(save, dataCommand); accepted != RC_SUCCESS) {
      return accepted;
    }
  }
  return WaitForSaveEnd(video, save);
}

int SaveData(const char* fileName, const char* description, const char* user, int overwrite) {
  if (int result = CheckConnectedDevice(); result != RC_SUCCESS) return result;
  if (overwrite != 0 && overwrite != 1) return RC_WRONG_PARAMETER;
  if (!IsUsableText(fileName) || !IsUsableText(description) || !IsUsableText(user)) {
    return RC_WRONG_PARAMETER;
  }
  const bool video = HasVideoRecorder();
  if (commands::DataFileName(fileName).size() >= kFileNameBufferSize) return RC_WRONG_PARAMETER;
  if (video && commands::VideoFileName(fileName).size() >= kFileNameBufferSize) {
    return RC_WRONG_PARAMETER;
  }
  const std::string dataCommand = commands::Save(fileName, description, user, overwrite == 1);
  std::optional<std::string> videoCommand;
  if (video) videoCommand = commands::SaveVideo(fileName, overwrite == 1);
  ReplyQuestion save(Replies().Plain(PlainReply::kSaveData), SaveAnswerLifetime());
  const int result = SendAndAwaitSave(dataCommand, videoCommand, video, save);
  // The save's waits are over: a confirmation still to come (or never, for
  // a save the server refused) is no longer awaited, so that the next save
  // need not wait for it.
  save.GiveUp();
  return result;
}

int SendImageMessage(const char* message) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!IsUsableText(message)) return RC_WRONG_PARAMETER;
  // The remark's moment is the call's, before the send's own time.
  const std::int64_t sentAt = platform::SteadyMicroseconds();
  const int result = SendRawCommand(commands::ImageMessage(message));
  if (result == RC_SUCCESS) {
    TappedRemark tapped;
    tapped.localMicroseconds = sentAt;
    tapped.text = message;
    TapRemark(tapped);
  }
  return result;
}

int SetEyetracking(const std::string& command, platform::Event& reply) {
  if (int result = CheckConnectedDevice(); result != RC_SUCCESS) return result;
  return SendAndWait(command, reply);
}

}  // namespace
}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_StartRecording(void) {
  return GuardedCall({"tr_StartRecording", RC_WAIT_FAILED}, [] { return StartRecording(); });
}

TR_EXPORT int TR_API tr_StopRecording(void) {
  return GuardedCall({"tr_StopRecording", RC_WAIT_FAILED}, [] { return StopRecording(); });
}

TR_EXPORT int TR_API tr_PauseRecording(void) {
  return GuardedCall({"tr_PauseRecording", RC_WAIT_FAILED}, [] { return PauseRecording(); });
}

TR_EXPORT int TR_API tr_ContinueRecording(const char* message) {
  return GuardedCall({"tr_ContinueRecording", RC_WAIT_FAILED},
                     [&] { return ContinueRecording(message); });
}

TR_EXPORT int TR_API tr_ClearRecordingBuffer(void) {
  return GuardedCall({"tr_ClearRecordingBuffer", RC_WAIT_FAILED},
                     [] { return ClearRecordingBuffer(); });
}

TR_EXPORT int TR_API tr_SaveData(const char* fileName, const char* description, const char* user,
                                 int overwrite) {
  return GuardedCall({"tr_SaveData", RC_WAIT_FAILED},
                     [&] { return SaveData(fileName, description, user, overwrite); });
}

TR_EXPORT int TR_API tr_SendImageMessage(const char* message) {
  return GuardedCall({"tr_SendImageMessage", RC_SEND_FAILED},
                     [&] { return SendImageMessage(message); });
}

TR_EXPORT int TR_API tr_PauseEyetracking(void) {
  return GuardedCall({"tr_PauseEyetracking", RC_WAIT_FAILED}, [] {
    return SetEyetracking(commands::PauseEyetracking(), Replies().trackingPause);
  });
}

TR_EXPORT int TR_API tr_ContinueEyetracking(void) {
  return GuardedCall({"tr_ContinueEyetracking", RC_WAIT_FAILED}, [] {
    return SetEyetracking(commands::ContinueEyetracking(), Replies().trackingRun);
  });
}

}  // extern "C"
