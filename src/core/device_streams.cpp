/*
 * Sends the start and stop commands of the device's streams. The sample stream's two functions
 * share one lock and tell the stall detection whether samples are due, because the stream watch
 * may restart the stream while a caller stops it. The functions for whole devices choose the
 * commands by device kind: a connect also queries the server where the kind needs it, a restart
 * sends start commands alone, and a disconnect stops all four streams.
 */
#include "core/device_streams.h"

#include <mutex>

#include "TiravoAPI.h"
#include "core/library.h"
#include "gaze/fixation_events.h"
#include "gaze/sample_stall.h"
#include "geometry/geometry_requests.h"
#include "imaging/eye_image_stream.h"
#include "imaging/scene_video_stream.h"
#include "link/command_formats.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "recording/binocular_mode.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

constexpr int kHeadBoxFirstWaitMs = 1000;

std::mutex& SampleStreamCommandLock() { return TheLibrary().core.sampleStreamCommandLock; }

// Sends a stop or start command whose failure is only logged.
int SendLogged(const std::string& command, const char* failureLine) {
  int result = SendRawCommand(command);
  if (result != RC_SUCCESS) Logger().LogMask(log_mask::kErrors, failureLine);
  return result;
}

void QueryHeadBox() {
  SendAndWait(commands::QueryHeadBox(), Replies().headBox, kHeadBoxFirstWaitMs);
}

}  // namespace

int StartDataStreaming(int deviceKind) {
  // Held over the format, the due mark and the start command, so that a stop from another thread
  // falls before or after the whole sequence and never between its steps.
  std::lock_guard guard(SampleStreamCommandLock());
  if (State().switches.rawDataStreaming != 1) return 0;
  // Kind 0 sends no format. A kind without a known format is logged and the start command still
  // goes out; a format that could not be sent ends the start here, before the stream is marked as
  // due.
  if (deviceKind != 0) {
    std::optional<std::string> format = commands::SampleFormat(deviceKind);
    if (!format) {
      Logger().LogMask(log_mask::kErrors, "StartDataStreaming error - no device found");
    } else if (int result = SendLogged(*format, "StartDataStreaming error while sending ET_FRM");
               result != RC_SUCCESS) {
      return result;
    }
  }
  // Due before it is asked for: the server streams at once, and a sample
  // that the stream watch saw arrive before the stream was due would not
  // count as delivered; a stream stopped right after it would then never
  // be reported stalled.
  NoteSampleStreamRequested(true);
  const int result =
      SendLogged(commands::StartSamples(), "StartDataStreaming error while sending ET_STR");
  // No samples will come after a failed start, so the mark is taken back; left set, the silence
  // would count as a stall.
  if (result != RC_SUCCESS) NoteSampleStreamRequested(false);
  return result;
}

int StopDataStreaming() {
  Logger().LogMask(log_mask::kSteps, "StopDataStreaming");
  std::lock_guard guard(SampleStreamCommandLock());
  // Taken back before the command goes out: the stream watch must not see the silence after the
  // stop as a stall and start the samples again.
  NoteSampleStreamRequested(false);
  return SendLogged(commands::StopSamples(), "StartDataStreaming error while sending ET_EST");
}

int StartEventStreaming() {
  if (State().switches.eventDataStreaming != 1) return 0;
  EventDetectionParameters& parameters = EventDetection();
  return SendLogged(commands::EventDetection(parameters.minDuration, parameters.maxDispersion),
                    "StartDataStreaming error while sending ET_FIX");
}

int StopEventStreaming() {
  Logger().LogMask(log_mask::kSteps, "StopEventStreaming");
  return SendLogged(commands::StopEvents(), "StartDataStreaming error while sending ET_EFX");
}

void StartDeviceStreams(int deviceKind) {
  LibraryState& state = State();
  switch (deviceKind) {
    case 1:
    case 2:
      state.eyeMode.Set(EyeModeSetting::kBoth, 1);
      if (IsVersionHigherOrEqualThan("2.9.9")) QueryHeadBox();
      RequestLYNOperationMode();
      ListGeometryProfiles();
      if (IsVersionHigherOrEqualThan("2.10.0")) QueryBinocularMode();
      StartDataStreaming(deviceKind);
      StartEventStreaming();
      RequestEyeImages(deviceKind);
      break;
    case 3:
    case 4:
      StartDataStreaming(deviceKind);
      StartEventStreaming();
      RequestEyeImages(deviceKind);
      break;
    case 5:
      StartEventStreaming();
      RequestEyeImages(deviceKind);
      // Switched on at the connect for kinds 5 and 6, before scene video is requested.
      // RestartDeviceStreams leaves the switch as it finds it.
      state.switches.sceneVideoStreaming = 1;
      StartDataStreaming(deviceKind);
      RequestSceneVideo(deviceKind);
      break;
    case 6:
      state.switches.sceneVideoStreaming = 1;
      StartDataStreaming(deviceKind);
      RequestSceneVideo(deviceKind);
      break;
    default:
      StartDataStreaming(deviceKind);
      break;
  }
}

void RestartDeviceStreams(int deviceKind) {
  StartDataStreaming(deviceKind);
  // The same streams as after the connect, without its queries.
  if (deviceKind >= 1 && deviceKind <= 5) {
    StartEventStreaming();
    RequestEyeImages(deviceKind);
  }
  RequestSceneVideo(deviceKind);
}

void StopDeviceStreams(int deviceKind) {
  // With the switch at 1 no stop command is sent, so this disconnect leaves the server's streams
  // as they are.
  if (State().switches.dataListener == 1) return;
  StopDataStreaming();
  StopEventStreaming();
  StopEyeImages(deviceKind);
  StopSceneVideo(deviceKind);
}

}  // namespace tiravo
