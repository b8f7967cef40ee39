// Load and unload of the library. Every module singleton is a function-local
// static, and every one of them is created here, in dependency order, while
// the library is loaded. Statics are destroyed in the reverse order of their
// creation, so all of them outlive the unload hook below, which ends every
// thread first: no thread ever sees a destroyed object and nothing is
// killed. A new module singleton must be added to OnProcessAttach.
#include "core/library.h"

#include "aoi/aoi_hits.h"
#include "aoi/aoi_list.h"
#include "aoi/parallel_port.h"
#include "calibration/calibration_control.h"
#include "calibration/calibration_setup.h"
#include "calibration/display_information.h"
#include "calibration/target_windows.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"
#include "calibration/windows/install_target_windows.h"
#include "core/connection.h"
#include "core/connection_threads.h"
#include "core/device_streams.h"
#include "gaze/dispatch.h"
#include "gaze/fixation_events.h"
#include "gaze/head_box_limits.h"
#include "gaze/payload_handlers.h"
#include "gaze/source_filter.h"
#include "gaze/stream_statistics.h"
#include "geometry/geometry_state.h"
#include "imaging/accuracy_monitor.h"
#include "imaging/caller_pictures.h"
#include "imaging/h264/h264_decoder_ffmpeg.h"
#include "imaging/eye_image_stream.h"
#include "imaging/scene_video_stream.h"
#include "imaging/tracking_monitor.h"
#include "link/calibration_parameters.h"
#include "link/internal_commands.h"
#include "link/reply_events.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "platform/displays.h"
#include "platform/thread.h"
#include "recording/binocular_mode.h"
#include "server/application_manager.h"
#include "state/library_state.h"

namespace tiravo {

ApiLogger& Logger() {
  static ApiLogger logger;
  return logger;
}

LibraryState& State() {
  static LibraryState state;
  return state;
}

namespace {

// The hooks through which modules below the lifecycle reach it or the
// feature modules above them, so that every include runs downwards.
void InstallHooks() {
  InstallStreamActions({
      .startEyeImages = RequestEyeImages,
      .stopEyeImages = StopEyeImages,
      .startSceneVideo = RequestSceneVideo,
      .stopSceneVideo = StopSceneVideo,
      .startSamples = [](int deviceKind) { StartDataStreaming(deviceKind); },
      .stopSamples = [](int) { StopDataStreaming(); },
      .startEvents = [](int) { StartEventStreaming(); },
      .stopEvents = [](int) { StopEventStreaming(); },
  });
  State().disconnect = Disconnect;
  InstallWordHandler("ET_BIN", TextOnly<HandleBinocularMode>);
  InstallWordHandler("ET_SRP", TextOnly<HandleGeometryReply>);
  InstallCalibrationPointGeometry();
  InstallWordHandler("ET_CAL", TextOnly<HandleCalibrationStarted>);
  InstallWordHandler("ET_VLX", TextOnly<HandleValidationPoint>);
  InstallWordHandler("ET_VLS", TextOnly<HandleValidationResult>);
  InstallWordHandler("ET_PNT", TextOnly<HandleCalibrationPoint>);
  InstallWordHandler("ET_ACC", TextOnly<HandleCalibrationAccepted>);
  InstallWordHandler("ET_CHG", TextOnly<HandleCalibrationChange>);
  InstallWordHandler("ET_BRK", TextOnly<HandleCalibrationAborted>);
  InstallWordHandler("ET_FIN", TextOnly<HandleCalibrationFinished>);
  InstallWordHandler("ET_CSP", TextOnly<HandleCalibrationResult>);
  InstallTargetWindows();
  InstallAccuracyMonitor();
  InstallAoiHooks();
  InstallTrackingMonitor();
  InstallEyeImageStream();
  InstallSceneVideoStream();
}

}  // namespace

void OnProcessAttach() {
  // The logger first: its clock is the time base of every log line.
  Logger();
  State();
  StartSocketSubsystem();
  Replies();
  SerialNumber();
  SourceFilter();
  CreateStreamStatistics();
  EventDetection();
  BinocularModeReply();
  Geometry();
  Applications();
  HeadBox();
  PendingPayloads();
  CalibrationSettings();
  CalibrationSetup();
  DisplayInformation();
  CreateValidationWindow();
  TargetWindows();
  CalibrationWindowOpen();
  ValidationWindowOpen();
  Calibration();
  Validation();
  AccuracyResult();
  Aois();
  Trigger();
  CallerPictures();
  tiravoapi::KeepFfmpegLoaded();
  InstallHooks();
}

void OnProcessDetach() {
  // The process ends and the system has ended the threads already (Windows):
  // nothing is left to stop, and their locks may never be let go.
  if (platform::ProcessIsEnding()) return;
  DisconnectOnUnload();
  TerminateThreads();
  platform::ReleaseDisplayServer();
}

namespace {

struct LibraryLifetime {
  LibraryLifetime() { OnProcessAttach(); }
  ~LibraryLifetime() { OnProcessDetach(); }
};

// Constructed when the library is loaded, destroyed when it is unloaded.
const LibraryLifetime lifetime;

}  // namespace
}  // namespace tiravo
