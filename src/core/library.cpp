// The library object's life: created when the library is loaded, destroyed
// when it is unloaded, and the accessors through which every module reaches
// its state in it (state/module.h). A module's state is a member of the
// library object, never a static of its own.
#include "core/library.h"

#include <new>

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
#include "imaging/eye_image_stream.h"
#include "imaging/h264/h264_decoder_ffmpeg.h"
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

namespace {

// The library object's storage. The object is made in place when the
// library is loaded; a member's constructor may reach the members made
// before it (the logger, the shared state) through the accessors.
alignas(Library) unsigned char storage[sizeof(Library)];

}  // namespace

Library& TheLibrary() { return *std::launder(reinterpret_cast<Library*>(storage)); }

ApiLogger& Logger() { return TheLibrary().logger; }
LibraryState& State() { return TheLibrary().state; }
ThreadRegistry& Threads() { return TheLibrary().threads; }

template <>
LinkModule& Module<LinkModule>() {
  return TheLibrary().link;
}
template <>
GazeModule& Module<GazeModule>() {
  return TheLibrary().gaze;
}
template <>
FiltersModule& Module<FiltersModule>() {
  return TheLibrary().filters;
}
template <>
CalibrationModule& Module<CalibrationModule>() {
  return TheLibrary().calibration;
}
template <>
ImagingModule& Module<ImagingModule>() {
  return TheLibrary().imaging;
}
template <>
AoiModule& Module<AoiModule>() {
  return TheLibrary().aoi;
}
template <>
GeometryModule& Module<GeometryModule>() {
  return TheLibrary().geometry;
}
template <>
RecordingModule& Module<RecordingModule>() {
  return TheLibrary().recording;
}
template <>
ServerModule& Module<ServerModule>() {
  return TheLibrary().server;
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

Library::Library() {
  StartSocketSubsystem();
  SourceFilter();
  CreateStreamStatistics();
  EventDetection();
  HeadBox();
  PendingPayloads();
  tiravoapi::KeepFfmpegLoaded();
  InstallHooks();
}

Library::~Library() {
  // The process ends and the system has ended the threads already (Windows):
  // nothing is left to stop, and their locks may never be let go.
  if (platform::ProcessIsEnding()) return;
  DisconnectOnUnload();
  TerminateThreads();
  platform::ReleaseDisplayServer();
}

void RecreateLibrary() {
  TheLibrary().~Library();
  new (storage) Library();
}

namespace {

struct LibraryLifetime {
  LibraryLifetime() { new (storage) Library(); }
  ~LibraryLifetime() { TheLibrary().~Library(); }
};

// Constructed when the library is loaded, destroyed when it is unloaded.
const LibraryLifetime lifetime;

}  // namespace
}  // namespace tiravo
