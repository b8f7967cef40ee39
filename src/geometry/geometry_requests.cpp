/*
 * Builds the geometry commands, sends each to the server and waits on the event for its kind of
 * reply. Replies leave their contents in the shared geometry state, so one request often depends
 * on an earlier one: the mode and profile name must be stored before the configuration or points
 * of that profile can be asked for. Functions that combine stored state with a request, or send
 * several commands, hold a GeometryRequestSequence throughout, and Request takes another inside
 * it. Results are return codes; the data itself is read from snapshots of the state.
 */
#include "geometry/geometry_requests.h"

#include <algorithm>
#include <array>
#include <vector>

#include "TiravoAPI.h"
#include "geometry/profile_names.h"
#include "link/command_formats.h"
#include "link/reply_waits.h"
#include "link/text_fields.h"
#include "log/api_logger.h"

namespace tiravo {
namespace {

void LogGeometry(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().lynGeometry, text);
}

void LogGeometry(std::string_view prefix, std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogCategoryPrefixed(logger.categories().lynGeometry, prefix, text);
}

// The request's own line, then the command it sends.
void LogRequest(std::string_view line, std::string_view command) {
  LogGeometry(line);
  LogGeometry("DEBUG_LYN_GEOMETRY: ", command);
}

// One request: its command and its reply, alone on the wire.
int Request(std::string_view command, platform::Event& reply) {
  // Callers that already hold a sequence take it a second time here, so it must be able to nest on
  // one thread.
  GeometryRequestSequence sequence;
  return SendAndWait(command, reply);
}

GeometryReplyEvents& Events() { return Geometry().events(); }

// A request whose command is built from what earlier replies stored: the
// state is read under the request lock, so no other request changes it
// in between.
template <class BuildCommand>
int RequestFromState(std::string_view line, BuildCommand build, platform::Event& reply) {
  GeometryRequestSequence sequence;
  const std::string command = build(Geometry().Snapshot());
  LogRequest(line, command);
  return Request(command, reply);
}

// The first `method` points of the table (none for a negative method, the
// whole table at most), as a SETPOINTS command lists them.
std::vector<commands::PointPosition> TablePoints(int method) {
  const GeometrySnapshot state = Geometry().Snapshot();
  // The clamp comes before the cast, as a negative method would otherwise turn into a huge
  // unsigned count. A method of -1 gives 0 points.
  const auto count = static_cast<std::size_t>(std::clamp(method, 0, kMaxGeometryCalibrationPoints));
  std::vector<commands::PointPosition> points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    points.push_back({state.calibrationPoints[i].x, state.calibrationPoints[i].y});
  }
  return points;
}

// Callers number the points from 1, the table from 0: number 1 goes to index 0. False means that
// the table did not take the point.
bool StorePoint(int number, int x, int y) {
  return Geometry().SetCalibrationPoint(number - 1, x, y);
}

std::array<std::int32_t, 5> ValuesOf(const MonitorGeometryStruct& geometry) {
  return {geometry.value1, geometry.value2, geometry.value3, geometry.value4, geometry.value5};
}

std::string EncodedNameOf(const MonitorGeometryStruct& geometry) {
  return EncodeProfileName(ProfileNameOf(geometry.setupName));
}

int SetProfile(std::string_view profile, const std::array<std::int32_t, 5>& values) {
  const std::string command = commands::GeometrySetMonitorProfile(profile, values);
  LogGeometry("DEBUG_LYN_GEOMETRY: set new profile: ", command);
  return Request(command, Events().set);
}

int SetProfile(std::string_view profile, const std::array<std::int32_t, 6>& values) {
  const std::string command = commands::GeometrySetStandAloneProfile(profile, values);
  LogGeometry("DEBUG_LYN_GEOMETRY: set new profile: ", command);
  return Request(command, Events().set);
}

int SelectProfile(std::string_view profile, std::string_view logPrefix) {
  const std::string command = commands::GeometrySelectProfile(profile);
  LogGeometry(logPrefix, command);
  return Request(command, Events().select);
}

// Deletes, sets and selects under one sequence, so that no other request comes between them. The
// number of values picks the SetProfile overload: five for a monitor profile, six for a
// stand-alone one. The select command is sent even when setting failed, and a failure of the set
// command takes precedence in the result.
template <std::size_t kValues>
int ReplaceProfile(std::string_view profile, const std::array<std::int32_t, kValues>& values) {
  GeometryRequestSequence sequence;
  // A profile that does not exist yet cannot be deleted: that result says nothing.
  DeleteNamedGeometryProfile(profile);
  const int set = SetProfile(profile, values);
  const int select = SelectProfile(profile, "DEBUG_LYN_GEOMETRY: select new profile: ");
  return set != RC_SUCCESS ? set : select;
}

}  // namespace

// Other requests put the stored operationMode into their commands, so they depend on this reply
// having come first.
int RequestLYNOperationMode() {
  LogGeometry("DEBUG_LYN_GEOMETRY: Request LYN operation mode");
  return Request(commands::GeometryOperationMode(), Events().mode);
}

int RequestLYNProfile() {
  GeometryRequestSequence sequence;
  LogGeometry("DEBUG_LYN_GEOMETRY: Request LYN profile");
  const std::string command =
      commands::GeometrySelectedProfile(Geometry().Snapshot().operationMode);
  LogGeometry("DEBUG_LYN_GEOMETRY: ", command);
  const int result = Request(command, Events().profile);
  if (result == RC_SUCCESS) {
    LogGeometry("DEBUG_LYN_GEOMETRY: Request LYN profile return 1");
  } else {
    ApiLogger& logger = Logger();
    logger.LogCategoryNumber(
        logger.categories().lynGeometry,
        "DEBUG_LYN_GEOMETRY: Request LYN profile return: ", static_cast<long long>(result));
  }
  return result;
}

int RequestLYNConfiguration() {
  return RequestFromState(
      "DEBUG_LYN_GEOMETRY: Request LYN configuration",
      [](const GeometrySnapshot& state) {
        return commands::GeometryConfiguration(state.operationMode, state.profileName);
      },
      Events().configuration);
}

int RequestLYNCalibrationPoints(int method) {
  return RequestFromState(
      "DEBUG_LYN_GEOMETRY: Request LYN calibration points",
      [method](const GeometrySnapshot& state) {
        return commands::GeometryPoints(state.operationMode, state.profileName, method);
      },
      Events().points);
}

// The command carries the first `method` points, not just the changed one, so the point is stored
// first and the list is then built from the table. The outer sequence keeps other requests out
// between the two steps. When the table refuses the number, nothing is sent.
int ChangeLYNCalibrationPoints(int number, int x, int y, int method) {
  GeometryRequestSequence sequence;
  if (!StorePoint(number, x, y)) return RC_WRONG_PARAMETER;
  return RequestFromState(
      "DEBUG_LYN_GEOMETRY: Change LYN calibration points",
      [method](const GeometrySnapshot& state) {
        return commands::GeometrySetPoints(state.operationMode, state.profileName, method,
                                           TablePoints(method));
      },
      Events().setPoints);
}

int ResetLYNCalibrationPoints(int method) {
  return RequestFromState(
      "DEBUG_LYN_GEOMETRY: Reset LYN calibration points",
      [method](const GeometrySnapshot& state) {
        // A monitor-integrated profile is addressed by its number; with any other mode text the
        // profile name is used.
        return Contains(state.operationMode, commands::kMonitorIntegrated)
                   ? commands::GeometryResetPointsByNumber(state.operationMode,
                                                           state.selectedNumber, method)
                   : commands::GeometryResetPointsByName(state.operationMode, state.profileName,
                                                         method);
      },
      Events().resetPoints);
}

// Searches the stored text for either keyword, so other text around it does not matter.
// Monitor-integrated is tested first and wins if both occur; neither gives kUnknown.
GeometryMode CurrentGeometryMode() {
  const std::string mode = Geometry().Snapshot().operationMode;
  if (Contains(mode, commands::kMonitorIntegrated)) return GeometryMode::kMonitorIntegrated;
  if (Contains(mode, commands::kStandAlone)) return GeometryMode::kStandAlone;
  return GeometryMode::kUnknown;
}

int RequestSelectedProfile(GeometryMode mode) {
  switch (mode) {
    case GeometryMode::kMonitorIntegrated:
      return Request(commands::GeometrySelectedProfile(commands::kMonitorIntegrated),
                     Events().profile);
    case GeometryMode::kStandAlone:
      return Request(commands::GeometrySelectedProfile(commands::kStandAlone), Events().profile);
    case GeometryMode::kUnknown:
      break;
  }
  return RC_NO_VALID_DATA;
}

// The command carries only the stored number or only the stored name, depending on `mode`, so the
// caller's mode must fit the profile that the state holds.
int RequestSelectedProfilePoints(GeometryMode mode, int method) {
  GeometryRequestSequence sequence;
  const GeometrySnapshot state = Geometry().Snapshot();
  switch (mode) {
    case GeometryMode::kMonitorIntegrated:
      return Request(commands::MonitorIntegratedPoints(state.selectedNumber, method),
                     Events().points);
    case GeometryMode::kStandAlone:
      return Request(commands::StandAlonePoints(state.profileName, method), Events().points);
    case GeometryMode::kUnknown:
      break;
  }
  return RC_NO_VALID_DATA;
}

int ChangeSelectedProfilePoint(GeometryMode mode, int number, int x, int y, int method) {
  GeometryRequestSequence sequence;
  // Checked before the point is stored, so an unknown mode leaves the table as it was.
  if (mode == GeometryMode::kUnknown) return RC_NO_VALID_DATA;
  if (!StorePoint(number, x, y)) return RC_WRONG_PARAMETER;
  const GeometrySnapshot state = Geometry().Snapshot();
  // Built after StorePoint, so the list contains the new position: number 3 is stored at index 2,
  // and a method of 5 then sends indexes 0 to 4.
  const std::vector<commands::PointPosition> points = TablePoints(method);
  const std::string command =
      mode == GeometryMode::kMonitorIntegrated
          ? commands::MonitorIntegratedSetPoints(state.selectedNumber, method, points)
          : commands::StandAloneSetPoints(state.profileName, method, points);
  return Request(command, Events().setPoints);
}

int ListGeometryProfiles() {
  GeometryRequestSequence sequence;
  // Emptied before the request, so that a failed one leaves no names from an earlier listing.
  Geometry().ClearProfileList();
  return Request(commands::GeometryListProfiles(), Events().list);
}

int ListAllGeometryProfiles() {
  GeometryRequestSequence sequence;
  const int result = ListGeometryProfiles();
  // The mode is refreshed only once the list has come. Its result is dropped, so a failure here
  // does not turn a received list into an error.
  if (result == RC_SUCCESS) RequestLYNOperationMode();
  return result;
}

int DeleteGeometryProfile(const MonitorGeometryStruct& geometry) {
  return DeleteNamedGeometryProfile(EncodedNameOf(geometry));
}

// Writes to the caller's record only after the reply has come; on failure the record is unchanged.
// The values are read from the shared state, so the sequence must last until the snapshot is
// taken, or another request could replace them.
int GetGeometryProfile(std::string_view name, MonitorGeometryStruct& geometry) {
  GeometryRequestSequence sequence;
  const std::string command =
      commands::GeometryConfiguration(commands::kStandAlone, EncodeProfileName(name));
  LogGeometry("DEBUG_LYN_GEOMETRY: get profile: ", command);
  const int result = Request(command, Events().configuration);
  if (result != RC_SUCCESS) return result;
  const GeometrySnapshot state = Geometry().Snapshot();
  const std::array<int, 5>& values = state.configurationValues;
  geometry.value1 = values[0];
  geometry.value2 = values[1];
  geometry.value3 = values[2];
  geometry.value4 = values[3];
  geometry.value5 = values[4];
  // The name is the one in the stored state, not the `name` argument.
  CopyProfileName(state.profileName, geometry.setupName);
  return RC_SUCCESS;
}

// One step of a replacement: the caller sends the delete before it and the select after it, and
// holds a sequence over all three.
int SetGeometryProfileValues(const MonitorGeometryStruct& geometry) {
  return SetProfile(EncodedNameOf(geometry), ValuesOf(geometry));
}

int SelectGeometryProfile(const MonitorGeometryStruct& geometry) {
  return SelectProfile(EncodedNameOf(geometry), "DEBUG_LYN_GEOMETRY: select new profile: ");
}

int DeleteNamedGeometryProfile(std::string_view profile) {
  const std::string command = commands::GeometryDeleteProfile(profile);
  LogGeometry("DEBUG_LYN_GEOMETRY: delete old profile: ", command);
  return Request(command, Events().remove);
}

int SelectNamedGeometryProfile(std::string_view profile) {
  return SelectProfile(profile, "DEBUG_LYN_GEOMETRY: set profile: ");
}

int ReplaceNamedGeometryProfile(std::string_view profile,
                                const std::array<std::int32_t, 5>& values) {
  return ReplaceProfile(profile, values);
}

int ReplaceNamedGeometryProfile(std::string_view profile,
                                const std::array<std::int32_t, 6>& values) {
  return ReplaceProfile(profile, values);
}

// Takes the table's own index, while the change functions number points from 1: point 1 is read
// with index 0.
GeometryCalibrationPoint GeometryPoint(int index) { return Geometry().CalibrationPoint(index); }

std::string GeometryOperationModeText() { return Geometry().Snapshot().operationMode; }

}  // namespace tiravo
