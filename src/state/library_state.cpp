#include "state/library_state.h"

#include <mutex>
#include <string>

namespace tiravo {

std::string_view ThreadLogName(ThreadId id) {
  static constexpr std::string_view kNames[] = {
      "IntervalConnectionChecker",
      "DataCollector",
      "AccuracyMonitor",
      "CalibrationCallback",
      "ValidationCallback",
      "TrackingMonitor",
      "SceneVideoDrawing",
      "SampleCallback",
      "EventCallback",
      "EyeImageCallback",
      "EyeImageDrawing",
      "SceneVideoCallback",
      "TrackingMonitorCallback",
      "TrackingMonitorDrawing",
      "KeyLogger",
      "hTh_ValidationVisualizationThread",
      "ValidationReplyWatch",
      "hTh_CalibrationVisualizationThread",
      "InitialConnectionChecker",
      "EyeImageMonitor",
      "SceneVideoMonitor",
      "ConnectionStateCallback",
      "StreamWatch",
  };
  static_assert(std::size(kNames) == static_cast<size_t>(ThreadId::kCount));
  return kNames[static_cast<size_t>(id)];
}

void CallbackPointers::Clear() {
  sample = nullptr;
  event = nullptr;
  calibration = nullptr;
  eyeImage = nullptr;
  sceneVideo = nullptr;
  trackingMonitor = nullptr;
}

void LibraryState::ResetTrackerInformation() {
  tracker.serverMajorVersion = 0;
  tracker.serverMinorVersion = 0;
  tracker.serverBuildNumber = 0;
  tracker.sampleRate = 0;
  tracker.deviceKind = 0;
  tracker.deviceSubKind = 0;
  tracker.apiMajorVersion = kApiMajorVersion;
  tracker.apiMinorVersion = kApiMinorVersion;
  tracker.apiBuildNumber = kApiBuildNumber;
}

}  // namespace tiravo
