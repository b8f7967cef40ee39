#include "imaging/tracking_monitor.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "api/api_guard.h"
#include "drawing/tracking_monitor_picture.h"
#include "gaze/delivery_thread.h"
#include "gaze/head_box_limits.h"
#include "gaze/sample_hooks.h"
#include "imaging/caller_pictures.h"
#include "imaging/image_drawing_window.h"
#include "imaging/imaging_module.h"
#include "imaging/tracking_monitor_state.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "log/api_logger.h"
#include "state/connection_thread.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

constexpr int kWidth = TrackingMonitorPicture::kWidth;
constexpr int kHeight = TrackingMonitorPicture::kHeight;
constexpr int kPictureSize = kWidth * kHeight * 3;

TrackingMonitorState& Monitor() { return Module<ImagingModule>().trackingMonitor; }

const DebugFlag& PerformanceFlag() { return Logger().categories().trackingMonitorPerformance; }

bool IsLyn(int deviceKind) {
  return deviceKind == device_kind::kLyn || deviceKind == device_kind::kLynOem;
}

}  // namespace

void TakeTrackingMonitorInputs(const TrackingMonitorInputs& inputs) {
  TrackingMonitorState& monitor = Monitor();
  {
    std::lock_guard guard(monitor.inputLock);
    monitor.inputs = inputs;
  }
  // The drawing thread is woken only when it would draw: while the monitor
  // is on and the sample is due for a picture. That saves a thread switch
  // for nearly every sample; a wake-up it drops (its lock busy) is made
  // again by the next sample, as no picture was drawn.
  if (State().switches.trackingMonitorCalculation == 1 &&
      TrackingMonitorPicture::IsFrameDue(inputs.timestamp, monitor.lastDrawTime)) {
    monitor.drawEvent.Set();
  }
}

namespace {

TrackingMonitorGeometry CurrentGeometry() {
  TrackingMonitorCamera camera;
  camera.deviceSubKind = State().tracker.deviceSubKind;
  camera.reportsHeadBox = IsVersionHigherOrEqualThan("2.9.9");
  camera.sendsMirrored = IsVersionHigherOrEqualThan("2.10.0");
  const auto& reported = HeadBox().headBoxLimits;
  for (std::size_t i = 0; i < camera.reportedDistances.size(); ++i) {
    camera.reportedDistances[i] = reported[i];
  }
  return TrackingMonitorGeometryFor(camera);
}

// With the monitor's lock held: a new picture from the newest inputs when
// they came more than 1/24 s after those of the last picture. 1 when a
// picture was made, else 0.
int DrawTrackingMonitor() {
  ApiLogger& logger = Logger();
  if (logger.Selects(log_mask::kSteps)) {
    logger.LogMask(log_mask::kSteps, "Start DrawTrackingMonitor Function");
  }
  TrackingMonitorState& monitor = Monitor();
  TrackingMonitorInputs inputs;
  {
    std::lock_guard guard(monitor.inputLock);
    inputs = monitor.inputs;
  }
  const std::optional<std::int64_t> framesPerSecond = monitor.picture.TakeFrame(inputs.timestamp);
  if (!framesPerSecond) return 0;
  monitor.lastDrawTime = monitor.picture.LastDrawTime();
  logger.LogCategoryNumber(PerformanceFlag(),
                           "DEBUG_TRACKING_MONITOR_PERFORMANCE: drawing TrackingMonitor with fps: ",
                           static_cast<long long>(*framesPerSecond));
  const TrackingMonitorEyes eyes{
      static_cast<double>(inputs.leftPupilX),  static_cast<double>(inputs.leftPupilY),
      static_cast<double>(inputs.rightPupilX), static_cast<double>(inputs.rightPupilY),
      static_cast<double>(inputs.leftEyeZ),    static_cast<double>(inputs.rightEyeZ)};
  monitor.picture.Draw(eyes, CurrentGeometry());
  const PixelBuffer& output = monitor.picture.Output();
  monitor.window.showPicture(output.Bytes(), output.ByteSize());
  monitor.readyEvent.Set();
  return 1;
}

// With the monitor's lock held: hands the newest picture to the callback.
void DeliverPicture() {
  const ImageCallback callback = State().callbacks.trackingMonitor.load();
  if (callback == nullptr) return;
  // The picture itself, kept as it is until the next delivery.
  PixelBuffer& output = Monitor().picture.HandOutOutput();
  ImageStruct image;
  image.imageHeight = kHeight;
  image.imageWidth = kWidth;
  image.imageSize = kPictureSize;
  image.imageBuffer = output.Bytes();
  callback(image);
}

void TrackingMonitorThread() {
  LogThreadLine("Start TrackingMonitorThread");
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kSteps, "Start StartWinAPITrackingMonitor Function");
  ImageDrawingWindow& window = Monitor().window;
  window.setLogger(&logger, PerformanceFlag().load());
  window.setup("Tracking Monitor", 0, 0, kWidth, kHeight, 1, kSource24Bit);
  if (window.createAndRun(State().disconnectEvent) != 1) window.clearOpen();
  LogThreadLine("End TrackingMonitorThread");
}

int ShowTrackingMonitor() {
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!IsLyn(state.tracker.deviceKind)) return RC_WRONG_DEVICE;
  ImageDrawingWindow& window = Monitor().window;
  if (!window.trySetOpen()) return RC_SUCCESS;
  state.switches.trackingMonitorCalculation = 1;
  if (!StartConnectionThread(Module<ImagingModule>().trackingMonitorThread, "TrackingMonitor",
                             TrackingMonitorThread)) {
    window.clearOpen();
  }
  return RC_SUCCESS;
}

int GetTrackingMonitor(ImageStruct* image) {
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!IsLyn(state.tracker.deviceKind)) return RC_WRONG_DEVICE;
  if (image == nullptr) return RC_WRONG_PARAMETER;
  TrackingMonitorState& monitor = Monitor();
  std::lock_guard guard(monitor.lock);
  DrawTrackingMonitor();
  const PixelBuffer& output = monitor.picture.Output();
  FillCallerPicture(*image, kWidth, kHeight,
                    {output.Bytes(), static_cast<std::size_t>(kPictureSize)});
  return RC_SUCCESS;
}

// A first callback switches the monitor on; a null one removes the
// callback; a second one while one is set changes nothing.
void SetTrackingMonitorCallback(ImageCallback callback) {
  LibraryState& state = State();
  std::lock_guard guard(Monitor().lock);
  std::atomic<ImageCallback>& installed = state.callbacks.trackingMonitor;
  if (callback == nullptr) {
    installed = nullptr;
  } else if (installed.load() == nullptr) {
    state.switches.trackingMonitorCalculation = 1;
    installed = callback;
  }
}

}  // namespace

TrackingMonitorState::TrackingMonitorState() {
  window.setup("Tracking Monitor", 0, 0, kWidth, kHeight, 1, kSource24Bit);
}

void TrackingMonitorDrawingThread() {
  TrackingMonitorState& monitor = Monitor();
  RunDeliveryThread("TrackingMonitorDrawingThread", monitor.drawEvent, monitor.lock, [] {
    if (State().switches.trackingMonitorCalculation == 1) DrawTrackingMonitor();
  });
}

// Waits for the lock rather than dropping the wake-up: a picture is
// signalled while its drawer still holds the lock, so a try would miss
// most pictures, and none is signalled again.
void TrackingMonitorCallbackThread() {
  TrackingMonitorState& monitor = Monitor();
  RunDeliveryThread("TrackingMonitorCallbackThread", monitor.readyEvent, monitor.lock,
                    DeliverPicture, LockTaking::kWait);
}

void CloseTrackingMonitor() { Monitor().window.close(); }

}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_ShowTrackingMonitor(void) {
  return GuardedCall({"tr_ShowTrackingMonitor", RC_WRONG_PARAMETER},
                     [] { return ShowTrackingMonitor(); });
}

TR_EXPORT int TR_API tr_GetTrackingMonitor(ImageStruct* image) {
  return GuardedCall({"tr_GetTrackingMonitor", RC_WRONG_PARAMETER},
                     [&] { return GetTrackingMonitor(image); });
}

TR_EXPORT void TR_API tr_SetTrackingMonitorCallback(ImageCallback callback) {
  GuardedCall({"tr_SetTrackingMonitorCallback", 0}, [&] { SetTrackingMonitorCallback(callback); });
}

}  // extern "C"
