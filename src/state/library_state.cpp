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

bool IsVersionAtLeast(const int (&server)[3], const int (&needed)[3]) {
  if (server[0] <= 0 || server[1] < 0 || server[2] < 0) return false;
  for (int i = 0; i < 3; ++i) {
    if (server[i] != needed[i]) return server[i] > needed[i];
  }
  return true;
}

void TrackerInformation::StoreServerVersion(int major, int minor, int build) {
  serverMajorVersion = major;
  serverMinorVersion = minor;
  serverBuildNumber = build;
  const int version[3] = {major, minor, build};
  validityPerEye = IsVersionAtLeast(version, {2, 10, 4});
  pupilPositionsScaled = !IsVersionAtLeast(version, {2, 10, 0});
}

void LibraryState::ResetTrackerInformation() {
  tracker.StoreServerVersion(0, 0, 0);
  tracker.sampleRate = 0;
  tracker.deviceKind = 0;
  tracker.deviceSubKind = 0;
  tracker.apiMajorVersion = kApiMajorVersion;
  tracker.apiMinorVersion = kApiMinorVersion;
  tracker.apiBuildNumber = kApiBuildNumber;
}

}  // namespace tiravo
