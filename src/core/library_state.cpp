/*
 * Keeps the parts of the shared library state that need code: the log names of the threads, the
 * clearing of callbacks and tracker data, and the ending of all threads. Ending advances the
 * connection generation, sets the disconnect event and joins the threads one after another in
 * ThreadId order.
 */
#include "core/library_state.h"

#include <string>

#include "log/api_logger.h"

namespace tiravo {

std::string_view ThreadLogName(ThreadId id) {
  // Indexed by the value of ThreadId, so the names must stand in the order of the enumeration. The
  // assertion below checks their number only: two swapped names would still compile and log the
  // wrong thread.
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
      "hTh_CalibrationVisualizationThread",
      "InitialConnectionChecker",
      "EyeImageMonitor",
      "SceneVideoMonitor",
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

// Server and device fields go back to 0, while the library's own version is filled in from its
// constants.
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

namespace {

void JoinAllThreads(bool logEachEnd) {
  LibraryState& state = State();
  ApiLogger& logger = Logger();
  // Cleared before the event is set and the joins begin, so that the flag is already down while
  // they wait.
  state.collectorRunning = 0;
  ++state.connectionGeneration;
  state.disconnectEvent.Set();
  for (size_t i = 0; i < state.threads.size(); ++i) {
    auto id = static_cast<ThreadId>(i);
    // A thread that is not running is passed over and gets no "terminated" line.
    if (!state.thread(id).Running()) continue;
    bool ended = state.thread(id).Join();
    if (logEachEnd && logger.SelectsCategory(logger.categories().thread)) {
      std::string line = "DEBUG_THREAD: ";
      line += ThreadLogName(id);
      line += " terminated: ";
      logger.LogCategoryNumber(logger.categories().thread, line, ended ? 1LL : 0LL);
    }
  }
  state.disconnectEvent.Reset();
}

}  // namespace

void EndAllThreads() { JoinAllThreads(false); }

void TerminateThreads() {
  Logger().LogMask(log_mask::kSteps, "Start TerminateThreads Function");
  JoinAllThreads(true);
}

}  // namespace tiravo
