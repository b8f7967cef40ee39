// The exports that report what the library learnt about the tracker.
#include <cstring>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "link/command_formats.h"
#include "link/link_module.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "state/library_state.h"

using namespace tiravo;

namespace {

// A camera on a proper USB port answers 0: without a connection that
// makes the tracker a LYN OEM one.
constexpr int kProperUsbPortAnswer = 0;

}  // namespace

namespace tiravo {

int QuerySerialNumber(char* serialNumber) {
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  if (state.tracker.deviceKind == device_kind::kNone) return RC_WRONG_DEVICE;
  if (!IsVersionHigherOrEqualThan("2.11.3")) return RC_SERVER_VERSION_TOO_OLD;
  if (serialNumber == nullptr) return RC_WRONG_PARAMETER;
  if (int result = SendAndWait(commands::QuerySerialNumber(), Replies().serial);
      result != RC_SUCCESS) {
    return result;
  }
  char text[SerialNumberStore::kCapacity];
  SerialNumber().CopyTo(text);
  std::memset(serialNumber, 0, SerialNumberStore::kCapacity);
  if (std::strcmp(text, "0") == 0) return RC_NO_VALID_DATA;
  std::memcpy(serialNumber, text, SerialNumberStore::kCapacity);
  return RC_SUCCESS;
}

}  // namespace tiravo

extern "C" {

TR_EXPORT int TR_API tr_GetSystemInfo(TrackerInfoStruct* info) {
  return GuardedCall({"tr_GetSystemInfo", RC_WRONG_PARAMETER}, [&]() -> int {
    if (info == nullptr) return RC_WRONG_PARAMETER;
    const LibraryState& state = State();
    const TrackerInformation& tracker = state.tracker;
    info->sampleRate = tracker.sampleRate;
    info->serverMajorVersion = tracker.serverMajorVersion;
    info->serverMinorVersion = tracker.serverMinorVersion;
    info->serverBuildNumber = tracker.serverBuildNumber;
    info->apiMajorVersion = tracker.apiMajorVersion;
    info->apiMinorVersion = tracker.apiMinorVersion;
    info->apiBuildNumber = tracker.apiBuildNumber;
    info->deviceKind = tracker.deviceKind;
    if (!state.connection.IsConnected() &&
        Module<LinkModule>().usbPortCheck.CheckForProperUsbPort().answer ==
            std::optional<int>(kProperUsbPortAnswer)) {
      info->deviceKind = device_kind::kLynOem;
    }
    return RC_SUCCESS;
  });
}

TR_EXPORT int TR_API tr_GetSerialNumber(char serialNumber[64]) {
  return GuardedCall({"tr_GetSerialNumber", RC_WAIT_FAILED},
                     [&]() -> int { return QuerySerialNumber(serialNumber); });
}

}  // extern "C"
