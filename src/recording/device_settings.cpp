// The device-setting exports: frame rate and precision level of LYN OEM
// trackers, the stimulus resolution, tracking parameters with the monocular
// and flexible binocular modes, and the processor high-performance mode.
#include <optional>
#include <string>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "link/command_formats.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "recording/binocular_mode.h"
#include "state/library_state.h"
#include "state/stimulus_resolution.h"

namespace tiravo {
namespace {

constexpr int kMinFrameRate = 30;
constexpr int kMaxFrameRate = 60;
// The camera restarts with a new frame rate or precision level before it
// confirms; the first wait allows for that.
constexpr int kCameraChangeWaitMs = 16000;

constexpr int kMaxTrackingEye = 3;
constexpr int kMonocularModeParameter = 16;
constexpr int kFlexibleBinocularModeParameter = 17;
constexpr int kMaxTrackingValue = 256;  // 256 itself is a valid value
// Servers before this version know the flexible binocular mode without an eye word.
constexpr const char* kFlexibleBinocularEyeVersion = "2.10.9";

// Frame rate and precision are settings of LYN OEM trackers only.
int CheckOemTracker() {
  const LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  if (state.tracker.deviceSubKind != device_sub_kind::kOem) return RC_WRONG_DEVICE;
  return RC_SUCCESS;
}

int SetFrameRate(int frameRate) {
  if (int result = CheckOemTracker(); result != RC_SUCCESS) return result;
  if (frameRate < kMinFrameRate || frameRate > kMaxFrameRate) return RC_WRONG_PARAMETER;
  // The reply also stores the new sample rate.
  return SendAndWait(commands::FrameRate(frameRate), Replies().frameRate, kCameraChangeWaitMs);
}

int SetPrecisionLevel(int level) {
  if (int result = CheckOemTracker(); result != RC_SUCCESS) return result;
  const std::optional<std::string> command = commands::PrecisionLevel(level);
  if (!command) return RC_WRONG_PARAMETER;
  return SendAndWait(*command, Replies().precision, kCameraChangeWaitMs);
}

int SetResolution(int width, int height) {
  if (width <= 0 || height <= 0) return RC_WRONG_PARAMETER;
  // Kept also when not connected or when the command cannot go out.
  StimulusResolution().Store({width, height});
  return SendRawCommand(commands::DisplaySize(width, height)) == RC_SUCCESS ? RC_SUCCESS
                                                                            : RC_SEND_FAILED;
}

// The "ET_BIN" command of a mode parameter.
std::string BinocularModeCommand(int eye, int parameter) {
  if (parameter == kMonocularModeParameter) return commands::MonocularMode(eye);
  if (!IsVersionHigherOrEqualThan(kFlexibleBinocularEyeVersion)) {
    return commands::FlexibleBinocularModeWithoutEye();
  }
  return commands::FlexibleBinocularMode(eye);
}

int SetTrackingParameter(int eye, int parameter, int value) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (eye < 0 || eye > kMaxTrackingEye || parameter < 0 ||
      parameter > kFlexibleBinocularModeParameter || value < 0 || value > kMaxTrackingValue) {
    return RC_WRONG_PARAMETER;
  }
  if (parameter < kMonocularModeParameter) {
    // Per-eye parameters exist for the left (0) and the right (1) eye only.
    if (eye > 1) return RC_WRONG_PARAMETER;
    return SendRawCommand(commands::TrackingParameter(eye, parameter, value));
  }
  // The mode parameters carry no value; the server confirms the mode in force.
  return SendAndWait(BinocularModeCommand(eye, parameter), BinocularModeReply(),
                     kStandardReplyWaitMs);
}

int SetHighPerformanceMode(bool on) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  ReplyEvents& replies = Replies();
  return SendAndWait(commands::HighPerformanceMode(on),
                     on ? replies.highPerformanceOn : replies.highPerformanceOff,
                     kStandardReplyWaitMs);
}

}  // namespace
}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_SetFrameRate(int frameRate) {
  return GuardedCall({"tr_SetCameraFrameRate", RC_WAIT_FAILED},
                     [&] { return SetFrameRate(frameRate); });
}

TR_EXPORT int TR_API tr_SetPrecisionLevel(int level) {
  return GuardedCall({"tr_SetCameraInteration", RC_WAIT_FAILED},
                     [&] { return SetPrecisionLevel(level); });
}

TR_EXPORT int TR_API tr_SetResolution(int width, int height) {
  return GuardedCall({"tr_SetResolution", RC_SEND_FAILED},
                     [&] { return SetResolution(width, height); });
}

TR_EXPORT int TR_API tr_SetTrackingParameter(int eye, int parameter, int value) {
  return GuardedCall({"tr_SetTrackingParameter", RC_WAIT_FAILED},
                     [&] { return SetTrackingParameter(eye, parameter, value); });
}

TR_EXPORT int TR_API tr_EnableProcessorHighPerformanceMode(void) {
  return GuardedCall({"tr_EnableProcessorHighPerformanceMode", RC_WAIT_FAILED},
                     [] { return SetHighPerformanceMode(true); });
}

TR_EXPORT int TR_API tr_DisableProcessorHighPerformanceMode(void) {
  return GuardedCall({"tr_DisableProcessorHighPerformanceMode", RC_WAIT_FAILED},
                     [] { return SetHighPerformanceMode(false); });
}

}  // extern "C"
