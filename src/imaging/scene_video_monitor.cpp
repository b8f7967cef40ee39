/*
 * Starts, runs and closes the scene video window. The exported call checks connection, tracker
 * kind and server version on the caller's thread, then has OpenStreamMonitor request the stream
 * and start the monitor thread, which prepares the window and stays in it until it ends.
 */
#include "imaging/scene_video_monitor.h"

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "drawing/image_window_picture.h"
#include "imaging/imaging_module.h"
#include "imaging/scene_video_stream.h"
#include "imaging/stream_monitor.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

int StartWinAPISceneVideoMonitor() {
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kSteps, "Start StartWinAPISceneVideoMonitor Function");
  ImageDrawingWindow& window = SceneVideoWindow();
  window.setLogger(&logger, logger.categories().sceneVideo.load());
  const int kind = State().tracker.deviceKind;
  // The kind is read again on this thread; for another kind init is skipped, yet the window is
  // still run.
  if (kind == device_kind::kOrm || kind == device_kind::kNox) {
    window.init("Scene Image Monitor", 1, kSource24Bit);
  }
  return RunStreamMonitor(window);
}

void SceneVideoMonitorThread() {
  LogThreadLine("Start SceneVideoMonitorThread");
  StartWinAPISceneVideoMonitor();
  LogThreadLine("End SceneVideoMonitorThread");
}

int ShowSceneVideoMonitor() {
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  const int kind = state.tracker.deviceKind;
  if (kind != device_kind::kOrm && kind != device_kind::kNox) return RC_WRONG_DEVICE;
  // Only ORM trackers have a version bound: at 2.0.9 an ORM tracker is refused here while NOX
  // glasses go on.
  if (kind == device_kind::kOrm && !IsVersionHigherOrEqualThan("2.1.0")) {
    return RC_SERVER_VERSION_TOO_OLD;
  }
  OpenStreamMonitor(SceneVideoWindow(), state.switches.sceneVideoStreaming, RequestSceneVideo,
                    Module<ImagingModule>().sceneVideoMonitorThread, "SceneVideoMonitorThread",
                    SceneVideoMonitorThread);
  // OpenStreamMonitor reports nothing back, so a window that was already open also gives success.
  return RC_SUCCESS;
}

}  // namespace

void CloseSceneVideoMonitor() { SceneVideoWindow().close(); }

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_ShowSceneVideoMonitor(void) {
  return GuardedCall({"tr_ShowSceneVideoMonitor", RC_WRONG_PARAMETER},
                     [] { return ShowSceneVideoMonitor(); });
}
