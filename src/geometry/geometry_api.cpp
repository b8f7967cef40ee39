// The geometry profile exports: set-ups of monitor-attached and stand-alone
// LYN trackers, reading and deleting profiles, choosing one, and the list
// of profile names.
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "geometry/geometry_requests.h"
#include "geometry/inclination_angle.h"
#include "geometry/profile_names.h"
#include "link/command_formats.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// Monitor-attached geometries need a server of at least this version.
constexpr const char* kMonitorGeometryVersion = "2.8.27";

void LogStartInCategory(std::string_view name) {
  ApiLogger& logger = Logger();
  logger.LogCategoryPrefixed(logger.categories().lynGeometry, "DEBUG_LYN_GEOMETRY: Start ",
                             std::string(name) + " Function");
}

enum class Devices { kLyn, kLynOem, kEitherLyn };

bool IsAllowed(Devices devices) {
  const int kind = State().tracker.deviceKind;
  switch (devices) {
    case Devices::kLyn:
      return kind == device_kind::kLyn;
    case Devices::kLynOem:
      return kind == device_kind::kLynOem;
    case Devices::kEitherLyn:
      return kind == device_kind::kLyn || kind == device_kind::kLynOem;
  }
  return false;
}

// Connection, device kind and, for monitor-attached geometries, the server
// version, in this order.
int CheckTracker(Devices devices, bool needsMonitorGeometryVersion) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!IsAllowed(devices)) return RC_WRONG_DEVICE;
  if (needsMonitorGeometryVersion && !IsVersionHigherOrEqualThan(kMonitorGeometryVersion)) {
    return RC_SERVER_VERSION_TOO_OLD;
  }
  return RC_SUCCESS;
}

// A caller's profile name that can go into a command: present, and unable
// to end the command or a quoted field early (the language has no escape).
bool IsUsableName(std::string_view name) { return commands::IsSafeCommandText(name); }
bool IsUsableName(const char* name) {
  return name != nullptr && IsUsableName(std::string_view(name));
}

bool AnyNegative(std::initializer_list<int> values) {
  for (const int value : values) {
    if (value < 0) return true;
  }
  return false;
}

int SetupMonitorAttachedGeometry(MonitorGeometryStruct* geometry) {
  if (int result = CheckTracker(Devices::kLynOem, true); result != RC_SUCCESS) return result;
  if (geometry == nullptr || AnyNegative({geometry->value1, geometry->value2}) ||
      !IsUsableName(ProfileNameOf(geometry->setupName))) {
    return RC_WRONG_PARAMETER;
  }
  ApiLogger& logger = Logger();
  logger.LogCategoryNumber(logger.categories().lynGeometry,
                           "DEBUG_LYN_GEOMETRY: angle: ", static_cast<long long>(geometry->value5));
  ComputeInclinationAngle(*geometry);
  GeometryRequestSequence sequence;
  // The three results are not used: this set-up reports done whatever the
  // server confirmed.
  DeleteGeometryProfile(*geometry);
  SetGeometryProfileValues(*geometry);
  SelectGeometryProfile(*geometry);
  return RC_SUCCESS;
}

int SetupLYNMonitorAttachedGeometry(const LYNMonitorGeometryStruct* geometry) {
  if (int result = CheckTracker(Devices::kLynOem, true); result != RC_SUCCESS) return result;
  if (geometry == nullptr || AnyNegative({geometry->value1, geometry->value2})) {
    return RC_WRONG_PARAMETER;
  }
  return ReplaceNamedGeometryProfile(
      commands::kLynOemProfile,
      std::array<std::int32_t, 5>{geometry->value1, geometry->value2, geometry->value3,
                                  geometry->value4, geometry->value5});
}

int SetupStandAloneMode(const StandAloneGeometryStruct* geometry) {
  if (int result = CheckTracker(Devices::kLyn, false); result != RC_SUCCESS) return result;
  if (geometry == nullptr ||
      AnyNegative({geometry->value1, geometry->value2, geometry->value3, geometry->value4}) ||
      !IsUsableName(ProfileNameOf(geometry->setupName))) {
    return RC_WRONG_PARAMETER;
  }
  return ReplaceNamedGeometryProfile(
      commands::Quote(ProfileNameOf(geometry->setupName)),
      std::array<std::int32_t, 6>{geometry->value1, geometry->value2, geometry->value3,
                                  geometry->value4, geometry->value5, geometry->value6});
}

int SetupLYNStandAloneMode(const LYNStandAloneGeometryStruct* geometry) {
  if (int result = CheckTracker(Devices::kLyn, false); result != RC_SUCCESS) return result;
  if (geometry == nullptr ||
      AnyNegative({geometry->value1, geometry->value2, geometry->value3, geometry->value4})) {
    return RC_WRONG_PARAMETER;
  }
  return ReplaceNamedGeometryProfile(
      commands::kLynStandAloneProfile,
      std::array<std::int32_t, 6>{geometry->value1, geometry->value2, geometry->value3,
                                  geometry->value4, geometry->value5, geometry->value6});
}

int GetMonitorAttachedGeometry(const char* setupName, MonitorGeometryStruct* geometry) {
  if (int result = CheckTracker(Devices::kLynOem, true); result != RC_SUCCESS) return result;
  if (geometry == nullptr || !IsUsableName(setupName)) return RC_WRONG_PARAMETER;
  return GetGeometryProfile(setupName, *geometry);
}

int DeleteGeometry(Devices devices, const char* setupName) {
  if (int result = CheckTracker(devices, false); result != RC_SUCCESS) return result;
  if (!IsUsableName(setupName)) return RC_WRONG_PARAMETER;
  // Deleting a profile that is not there is no failure either.
  DeleteNamedGeometryProfile(setupName);
  return RC_SUCCESS;
}

int SetGeometryProfile(const char* setupName) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!IsUsableName(setupName)) return RC_WRONG_PARAMETER;
  return SelectNamedGeometryProfile(setupName);
}

// The decoded names, ";" between them, into the caller's buffer of
// `maxSize` bytes, which always ends in a zero byte. A list that does not
// fit whole leaves the buffer empty and gives RC_WRONG_PARAMETER, so that a
// cut name is never taken for a profile.
int GetGeometryProfiles(int maxSize, char* profileNames) {
  if (profileNames == nullptr || maxSize < 1) return RC_WRONG_PARAMETER;
  const auto size = static_cast<std::size_t>(maxSize);
  std::memset(profileNames, 0, size);
  GeometryRequestSequence sequence;
  if (int result = ListAllGeometryProfiles(); result != RC_SUCCESS) return result;
  const GeometrySnapshot state = Geometry().Snapshot();
  if (state.profileList.empty()) return RC_NO_VALID_DATA;
  std::string text;
  for (const std::string& name : state.profileList) {
    if (!text.empty()) text += ';';
    text += DecodeProfileName(name);
  }
  if (text.size() >= size) return RC_WRONG_PARAMETER;
  std::memcpy(profileNames, text.data(), text.size());
  return RC_SUCCESS;
}

// Runs an export behind the boundary with its start line, and the same line
// under DEBUG_LYN_GEOMETRY.
template <class Body>
int GeometryCall(std::string_view name, Body&& body) {
  return GuardedCall({name, RC_WAIT_FAILED}, [&] {
    LogStartInCategory(name);
    return body();
  });
}

}  // namespace
}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_SetupMonitorAttachedGeometry(MonitorGeometryStruct* geometry) {
  return GeometryCall("tr_SetupMonitorAttachedGeometry",
                      [&] { return SetupMonitorAttachedGeometry(geometry); });
}

TR_EXPORT int TR_API tr_SetupLYNMonitorAttachedGeometry(LYNMonitorGeometryStruct* geometry) {
  return GeometryCall("tr_SetupLYNMonitorAttachedGeometry",
                      [&] { return SetupLYNMonitorAttachedGeometry(geometry); });
}

TR_EXPORT int TR_API tr_SetupStandAloneMode(StandAloneGeometryStruct* geometry) {
  return GuardedCall({"tr_SetupLYNNamedStandAloneMode", RC_WAIT_FAILED},
                     [&] { return SetupStandAloneMode(geometry); });
}

TR_EXPORT int TR_API tr_SetupLYNStandAloneMode(LYNStandAloneGeometryStruct* geometry) {
  return GuardedCall({"tr_SetupLYNStandAloneMode", RC_WAIT_FAILED},
                     [&] { return SetupLYNStandAloneMode(geometry); });
}

TR_EXPORT int TR_API tr_GetMonitorAttachedGeometry(char* setupName,
                                                   MonitorGeometryStruct* geometry) {
  return GeometryCall("tr_GetMonitorAttachedGeometry",
                      [&] { return GetMonitorAttachedGeometry(setupName, geometry); });
}

TR_EXPORT int TR_API tr_DeleteMonitorAttachedGeometry(char* setupName) {
  return GeometryCall("tr_DeleteMonitorAttachedGeometry",
                      [&] { return DeleteGeometry(Devices::kEitherLyn, setupName); });
}

TR_EXPORT int TR_API tr_DeleteStandAloneGeometry(char* setupName) {
  return GeometryCall("tr_DeleteStandAloneGeometry",
                      [&] { return DeleteGeometry(Devices::kLyn, setupName); });
}

TR_EXPORT int TR_API tr_SetGeometryProfile(char* setupName) {
  return GeometryCall("tr_SetGeometryProfile", [&] { return SetGeometryProfile(setupName); });
}

TR_EXPORT int TR_API tr_GetGeometryProfiles(int maxSize, char* profileNames) {
  return GeometryCall("tr_GetGeometryProfiles",
                      [&] { return GetGeometryProfiles(maxSize, profileNames); });
}

}  // extern "C"
