#include "state/library_state.h"

#include <mutex>

namespace tiravo {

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
