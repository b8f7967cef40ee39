// The library's wiring. A datagram goes from the receive loop
// (gaze/data_collector.cpp) to DispatchDatagram (gaze/dispatch.cpp), which
// runs the handler of the first word of the table below that the datagram
// contains; a picture payload goes to its stream's assembly through the
// calls filled in WireModules. Everything a module calls in a module above
// it is set here, once, when the library object is built.
#include "core/wiring.h"

#include <array>

#include "aoi/aoi_hits.h"
#include "calibration/calibration_control.h"
#include "calibration/target_windows.h"
#include "calibration/validation.h"
#include "calibration/windows/calibration_api_window.h"
#include "calibration/windows/validation_api_window.h"
#include "core/connection.h"
#include "core/device_streams.h"
#include "core/library.h"
#include "gaze/dispatch.h"
#include "gaze/fixation_events.h"
#include "gaze/reply_handlers.h"
#include "gaze/samples.h"
#include "geometry/geometry_state.h"
#include "imaging/accuracy_monitor.h"
#include "imaging/eye_image_stream.h"
#include "imaging/scene_video_stream.h"
#include "imaging/tracking_monitor.h"
#include "link/system_info.h"
#include "recording/binocular_mode.h"

namespace tiravo {
namespace {

// Order matters: a datagram that contains several words goes to the first.
constexpr std::array<DispatchEntry, 38> kDispatchTable = {{
    {"ET_IMG", TextOnly<HandleEyeImageHeader>},    // eye image header, takes the size
    {"ET_SVF", TextOnly<HandleSceneVideoHeader>},  // scene video header, takes the size
    {"ET_SPL", HandleSampleMessage},
    {"ET_FIX", HandleFixationStartMessage},
    {"ET_EFX", HandleFixationEndMessage},
    {"ET_HDR", TextOnly<HandleHeadBox>},
    {"ET_PNG", TextOnly<HandlePing>},
    {"ET_CAL", TextOnly<HandleCalibrationStarted>},
    {"ET_VLX", TextOnly<HandleValidationPoint>},
    {"ET_VLS", TextOnly<HandleValidationResult>},
    {"ET_CSZ", IgnoreDatagram},  // the answer to the calibration area
    {"ET_PNT", TextOnly<HandleCalibrationPoint>},
    {"ET_ACC", TextOnly<HandleCalibrationAccepted>},
    {"ET_CHG", TextOnly<HandleCalibrationChange>},
    {"ET_BRK", TextOnly<HandleCalibrationAborted>},
    {"ET_FIN", TextOnly<HandleCalibrationFinished>},
    {"ET_CSP", TextOnly<HandleCalibrationResult>},
    {"ET_INF", TextOnly<HandleSystemInfo>},
    {"ET_SRT", TextOnly<HandleSampleRate>},
    {"ET_PDI", TextOnly<HandlePrecision>},
    {"ET_GST", TextOnly<HandleTrackingState>},
    {"ET_QRS", TextOnly<HandleRecorderState>},
    {"ET_BIN", TextOnly<HandleBinocularMode>},
    {"ET_PHP", TextOnly<HandleHighPerformance>},
    {"ET_REC", Plain<PlainReply::kStartRecording>},
    {"ET_VRE", Plain<PlainReply::kStartVideoRecording>},
    {"ET_STP", Plain<PlainReply::kStopRecording>},
    {"ET_VST", Plain<PlainReply::kStopVideoRecording>},
    {"ET_CNT", Plain<PlainReply::kContinueRecording>},
    {"ET_PSE", Plain<PlainReply::kPauseRecording>},
    {"ET_SAV", Plain<PlainReply::kSaveData>},
    {"ET_VSV", Plain<PlainReply::kSaveVideo>},
    {"ET_CLR", Plain<PlainReply::kClearBuffer>},
    {"ET_VCL", Plain<PlainReply::kClearVideoBuffer>},
    {"ET_SAC", Plain<PlainReply::kSaveCalibration>},
    {"ET_LOC", Plain<PlainReply::kLoadCalibration>},
    {"ET_SRP", TextOnly<HandleGeometryReply>},
    {"ET_CPA", TextOnly<HandleCalibrationParameter>},
}};

}  // namespace

std::span<const DispatchEntry> DispatchTable() { return kDispatchTable; }

void WireModules(Library& library) {
  library.upward = UpwardCalls{
      .disconnect = Disconnect,
      .connectionLost = ConnectionLost,
      .streams =
          {
              .startEyeImages = RequestEyeImages,
              .stopEyeImages = StopEyeImages,
              .startSceneVideo = RequestSceneVideo,
              .stopSceneVideo = StopSceneVideo,
              .startSamples = [](int deviceKind) { StartDataStreaming(deviceKind); },
              .stopSamples = [](int) { StopDataStreaming(); },
              .startEvents = [](int) { StartEventStreaming(); },
              .stopEvents = [](int) { StopEventStreaming(); },
          },
      .eyeImageFragment = AddEyeImageFragment,
      .sceneVideoFragment = AddSceneVideoFragment,
      .trackingMonitorInputs = TakeTrackingMonitorInputs,
      .aoiRawGaze = [](const GazeSampleStruct& sample) { CheckAOIHit(sample); },
      .aoiFixation = [](const GazeEventStruct& event) { CheckAOIHit(event); },
  };

  // The target windows that calibration and validation show, and the
  // accuracy monitor that a validation's end draws (tests put their own).
  TargetWindowHooks& windows = TargetWindows();
  windows.showCalibrationWindow = [] { CalibrationTargetWindow().ShowCalibrationApiWindow(); };
  windows.showValidationWindow = [] { ValidationTargetWindow().ShowValidationApiWindow(); };
  windows.moveCalibrationTarget = [](CalibPointStruct to) {
    CalibrationTargetWindow().DrawCalibrationPoint(to);
  };
  windows.moveValidationTarget = [](CalibPointStruct from, CalibPointStruct to) {
    ValidationTargetWindow().MoveValidationTarget(from, to);
  };
  windows.closeCalibrationWindow = [] { CalibrationTargetWindow().CloseCalibrationApiWindow(); };
  windows.closeValidationWindow = [] { ValidationTargetWindow().CloseValidationApiWindow(); };
  windows.drawAccuracyMonitor = DrawAccuracyMonitor;
  windows.showAccuracyMonitor = StartAccuracyMonitor;

  InstallCalibrationPointGeometry();
}

}  // namespace tiravo
