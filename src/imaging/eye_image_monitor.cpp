/*
 * Opens the window that shows eye pictures and gives it a thread of its own. The exported call
 * checks the connection, the device kind and the server version in that order, then passes the
 * window, the streaming switch, the request function and the thread's procedure to
 * OpenStreamMonitor. That procedure sets the window up for grey pictures and runs it; the eye
 * image stream owns the window and puts the pictures in.
 */
#include "imaging/eye_image_monitor.h"

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "drawing/image_window_picture.h"
#include "imaging/eye_image_stream.h"
#include "imaging/imaging_module.h"
#include "imaging/stream_monitor.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

int StartWinAPIEyeImageMonitor() {
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kSteps, "Start StartWinAPIEyeImageMonitor Function");
  ImageDrawingWindow& window = EyeImageWindow();
  window.setLogger(&logger, 1);
  window.init("Eye Image Monitor", 1, kSourceGrey);
  return RunStreamMonitor(window);
}

void EyeImageMonitorThread() {
  LogThreadLine("Start EyeImageMonitorThread");
  StartWinAPIEyeImageMonitor();
  LogThreadLine("End EyeImageMonitorThread");
}

int ShowEyeImageMonitor() {
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  const int kind = state.tracker.deviceKind;
  if (kind == device_kind::kNone || kind == device_kind::kCustom) return RC_WRONG_DEVICE;
  // Servers from 1.7.0 up to 2.7.0 pass here, but RequestEyeImages sends them no command.
  if (!IsVersionHigherOrEqualThan("1.7.0")) return RC_SERVER_VERSION_TOO_OLD;
  OpenStreamMonitor(EyeImageWindow(), state.switches.eyeImageStreaming, RequestEyeImages,
                    Module<ImagingModule>().eyeImageMonitorThread, "EyeImageMonitorThread",
                    EyeImageMonitorThread);
  return RC_SUCCESS;
}

}  // namespace

void CloseEyeImageMonitor() { EyeImageWindow().close(); }

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_ShowEyeImageMonitor(void) {
  return GuardedCall({"tr_ShowEyeImageMonitor", RC_WRONG_PARAMETER},
                     [] { return ShowEyeImageMonitor(); });
}
