#include "imaging/accuracy_monitor.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "api/api_guard.h"
#include "calibration/calibration_control.h"
#include "calibration/calibration_setup.h"
#include "calibration/display_information.h"
#include "calibration/target_windows.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"
#include "drawing/accuracy_picture.h"
#include "imaging/accuracy_monitor_state.h"
#include "imaging/image_drawing_window.h"
#include "imaging/imaging_module.h"
#include "log/api_logger.h"
#include "state/connection_thread.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

AccuracyMonitorState& Monitor() { return Module<ImagingModule>().accuracyMonitor; }

const DebugFlag& MonitorFlag() { return Logger().categories().accuracyMonitor; }

void LogMonitor(const std::string& text) { Logger().LogCategory(MonitorFlag(), text); }

// What the picture shows, gathered before the picture's lock is taken.
AccuracyScene CurrentScene() {
  ValidationGrid& grid = ValidationWindow();
  const CalibrationSetupStruct setup = CalibrationSetup().Snapshot();
  const platform::DisplayRect area = DisplayInformation().Snapshot().calibrationArea;
  AccuracyScene scene;
  scene.areaWidth = area.width;
  scene.areaHeight = area.height;
  scene.targetSize = setup.targetSize;
  scene.foregroundBrightness = setup.foregroundBrightness & 0xFF;
  scene.backgroundBrightness = setup.backgroundBrightness & 0xFF;
  scene.trackedEye = State().eyeMode.trackedEye;
  scene.points = grid.points();
  for (const ValidationPointResult& result : grid.results()) {
    scene.gaze.push_back(
        {result.gazeLeftX, result.gazeLeftY, result.gazeRightX, result.gazeRightY});
  }
  return scene;
}

// A coordinate of the area on the picture, as the drawing places it.
double ScaledPosition(int v, int pictureSize, int areaSize) {
  return static_cast<double>(TruncateCoordinate(static_cast<double>(v) / areaSize * pictureSize));
}

void LogScene(const AccuracyScene& scene) {
  const int width = scene.areaWidth + scene.areaWidth % 4;
  LogMonitor("DEBUG_ACCURACY_MONITOR: SetAccuracyMonitorResolution - width: " +
             std::to_string(width) + " height: " + std::to_string(scene.areaHeight));
  LogMonitor("DEBUG_ACCURACY_MONITOR: SetBackground - value: " +
             std::to_string(scene.backgroundBrightness));
  LogMonitor("DEBUG_ACCURACY_MONITOR: SetForeground - value: " +
             std::to_string(scene.foregroundBrightness));
  if (!Logger().SelectsCategory(MonitorFlag()) || scene.areaWidth < 1 || scene.areaHeight < 1) {
    return;
  }
  for (const CalibPointStruct& point : scene.points) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "DEBUG_ACCURACY_MONITOR: DrawFilledEllipse reference - number: %i PositionX: "
                  "%lf PositionY: %lf ",
                  point.number, ScaledPosition(point.positionX, width, scene.areaWidth),
                  ScaledPosition(point.positionY, scene.areaHeight, scene.areaHeight));
    LogMonitor(line);
  }
}

void AccuracyMonitorThread() {
  LogThreadLine("Start AccuracyMonitorThread");
  Logger().LogMask(log_mask::kSteps, "Start StartWinAPIAccuracyMonitor Function");
  AccuracyMonitorState& monitor = Monitor();
  ApiLogger& logger = Logger();
  monitor.window.setLogger(&logger, MonitorFlag().load());
  std::vector<std::uint8_t> shown;
  {
    std::lock_guard guard(monitor.lock);
    AccuracyMonitorPicture& picture = monitor.picture;
    monitor.window.setup("Accuracy Monitor", 0, 0, picture.Width(), picture.Height(), 1,
                         kSource24Bit);
    const PixelBuffer& copy = picture.WindowCopy();
    shown.assign(copy.Bytes(), copy.Bytes() + copy.ByteSize());
  }
  monitor.window.createAndRun(shown.data(), shown.size(), State().disconnectEvent);
  LogThreadLine("End AccuracyMonitorThread");
}

int ShowAccuracyMonitor() {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!Calibration().IsCalibrated()) return RC_NOT_CALIBRATED;
  if (!Validation().IsValidated()) return RC_NOT_VALIDATED;
  return StartAccuracyMonitor();
}

int GetAccuracyImage(ImageStruct* image) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!Calibration().IsCalibrated()) return RC_NOT_CALIBRATED;
  if (!Validation().IsValidated()) return RC_NOT_VALIDATED;
  if (image == nullptr) return RC_WRONG_PARAMETER;
  AccuracyMonitorState& monitor = Monitor();
  std::lock_guard guard(monitor.lock);
  AccuracyMonitorPicture& picture = monitor.picture;
  ApiLogger& logger = Logger();
  logger.LogCategoryNumber(MonitorFlag(), "DEBUG_ACCURACY_MONITOR: ResolutionX: ",
                           static_cast<long long>(picture.Width()));
  logger.LogCategoryNumber(MonitorFlag(), "DEBUG_ACCURACY_MONITOR: ResolutionY: ",
                           static_cast<long long>(picture.Height()));
  logger.LogCategoryNumber(MonitorFlag(), "DEBUG_ACCURACY_MONITOR: Image Size: ",
                           static_cast<long long>(picture.ByteSize()));
  PixelBuffer& copy = picture.CallerCopy();
  image->imageHeight = picture.Height();
  image->imageWidth = picture.Width();
  image->imageSize = picture.ByteSize();
  image->imageBuffer = copy.Empty() ? nullptr : copy.Bytes();
  return RC_SUCCESS;
}

}  // namespace

void DrawAccuracyMonitor() {
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kSteps, "Start DrawAccuracyMonitor Function");
  try {
    const AccuracyScene scene = CurrentScene();
    logger.LogCategoryNumber(MonitorFlag(),
                             "DEBUG_ACCURACY_MONITOR: Start DrawAccuracyMonitor Function with "
                             "points: ",
                             static_cast<long long>(scene.points.size()));
    LogScene(scene);
    AccuracyMonitorState& monitor = Monitor();
    std::lock_guard guard(monitor.lock);
    monitor.picture.DrawAccuracyMonitor(scene);
  } catch (...) {
    logger.LogMask(log_mask::kErrors, "Exception during DrawAccuracyMonitor");
  }
}

int StartAccuracyMonitor() {
  AccuracyMonitorState& monitor = Monitor();
  if (!monitor.window.trySetOpen()) return RC_SUCCESS;
  if (!StartConnectionThread(Module<ImagingModule>().accuracyMonitorThread, "AccuracyMonitorThread",
                             AccuracyMonitorThread)) {
    monitor.window.clearOpen();
  }
  return RC_SUCCESS;
}

void CloseAccuracyMonitor() { Monitor().window.close(); }

}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_ShowAccuracyMonitor(void) {
  return GuardedCall({"tr_ShowAccuracyMonitor", RC_WRONG_PARAMETER},
                     [] { return ShowAccuracyMonitor(); });
}

TR_EXPORT int TR_API tr_GetAccuracyImage(ImageStruct* image) {
  return GuardedCall({"tr_GetAccuracyImage", RC_WRONG_PARAMETER},
                     [&] { return GetAccuracyImage(image); });
}

}  // extern "C"
