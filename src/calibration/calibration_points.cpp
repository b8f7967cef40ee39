// The calibration parameters and points the caller can ask for and change,
// and the calibrations the server saves and loads by name.
#include <string>
#include <string_view>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "calibration/calibration_control.h"
#include "calibration/calibration_module.h"
#include "calibration/calibration_point_geometry.h"
#include "calibration/calibration_setup.h"
#include "calibration/calibration_signals.h"
#include "calibration/validation.h"
#include "link/calibration_parameters.h"
#include "link/command_formats.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {

CalibrationPointGeometry& CalibrationGeometry() {
  return Module<CalibrationModule>().pointGeometry;
}

namespace {

constexpr int kMaxCalibrationPointNumber = 13;
constexpr const char* kStoredCalibrationVersion = "2.3.0";
constexpr const char* kLynOemPointChangeVersion = "2.9.4";

bool IsLynTracker(int deviceKind) {
  return deviceKind == device_kind::kLyn || deviceKind == device_kind::kLynOem;
}

void LogGeometry(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().lynGeometry, text);
}

// A geometry sequence that is not installed cannot be asked.
template <class Function, class... Arguments>
int RunGeometry(Function function, Arguments... arguments) {
  return function != nullptr ? function(arguments...) : RC_NO_VALID_DATA;
}

int GetCalibrationParameter(CalibrationSetupStruct* out) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (out == nullptr) return RC_WRONG_PARAMETER;
  for (auto parameter :
       {commands::CalibrationParameter::kAutoAccept, commands::CalibrationParameter::kSpeed}) {
    if (int result = SendAndWait(commands::QueryCalibrationParameter(parameter),
                                 Replies().calibrationParameter);
        result != RC_SUCCESS) {
      return result;
    }
  }
  *out = CalibrationSetup().Snapshot();
  return RC_SUCCESS;
}

int GetCalibrationPoint(int number, CalibPointStruct* out) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (out == nullptr) return RC_WRONG_PARAMETER;
  const int method = CalibrationSetup().method();
  if (number < 1 || number > method) return RC_WRONG_PARAMETER;
  CalibPointStruct point{};
  if (int result = RunGeometry(CalibrationGeometry().readPoint, number, method, std::ref(point));
      result != RC_SUCCESS) {
    return result;
  }
  if (point.positionX == 0 || point.positionY == 0) return RC_NO_VALID_DATA;
  *out = point;
  return RC_SUCCESS;
}

int GetCurrentCalibrationPoint(CalibPointStruct* out) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (out == nullptr) return RC_WRONG_PARAMETER;
  CalibPointStruct point = kNoCurrentPoint;
  bool running = false;
  if (Calibration().running.IsRunning()) {
    point = CalibrationPointSignal().Current();
    running = true;
  }
  // A validation wins when both run.
  if (Validation().running.IsRunning()) {
    point = ValidationPointSignal().Current();
    running = true;
  }
  *out = point;
  return running ? RC_SUCCESS : RC_NO_VALID_DATA;
}

int ChangeCalibrationPoint(int number, int x, int y) {
  const LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  if (number < 1 || number > kMaxCalibrationPointNumber || x < 0 || y < 0) {
    return RC_WRONG_PARAMETER;
  }
  const int method = CalibrationSetup().method();
  switch (state.tracker.deviceKind) {
    case device_kind::kLyn:
      LogGeometry("DEBUG_LYN_GEOMETRY: device is LYN using ET_SRP");
      LogGeometry("DEBUG_LYN_GEOMETRY: device is LYN");
      return RunGeometry(CalibrationGeometry().changeLynPoint, number, x, y, method);
    case device_kind::kLynOem:
      LogGeometry("DEBUG_LYN_GEOMETRY: device is LYN-m");
      if (!IsVersionHigherOrEqualThan(kLynOemPointChangeVersion)) {
        Logger().LogMaskPrefixed(
            log_mask::kErrors,
            "To change calibration points Varnel version needed: ", kLynOemPointChangeVersion);
        return RC_SERVER_VERSION_TOO_OLD;
      }
      return RunGeometry(CalibrationGeometry().changeLynOemPoint, number, x, y, method);
    default:
      LogGeometry("DEBUG_LYN_GEOMETRY: device is not a LYN - using ET_PNT");
      // The server's "ET_PNT" reply also enters the point into the list.
      return SendAndWait(commands::ChangeCalibrationPoint(number, x, y), Calibration().pointReply);
  }
}

int ResetCalibrationPoints() {
  const LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  const int deviceKind = state.tracker.deviceKind;
  if (deviceKind == device_kind::kNone) return RC_WRONG_DEVICE;
  if (IsLynTracker(deviceKind)) {
    return RunGeometry(CalibrationGeometry().resetPoints, CalibrationSetup().method());
  }
  return SendRawCommand(commands::ResetCalibrationPoints());
}

enum class StoredCalibration { kSave, kLoad };

// "ET_SAC <name>" or "ET_LOC <name>". The name goes out unquoted, so a name
// that holds a blank, a tab, a line feed, a carriage return or a double
// quote is refused before anything is sent.
int StoreOrLoadCalibration(StoredCalibration operation, const char* name) {
  const LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  if (state.tracker.deviceKind == device_kind::kNone) return RC_WRONG_DEVICE;
  const bool save = operation == StoredCalibration::kSave;
  if (save && !Calibration().IsCalibrated()) return RC_NOT_CALIBRATED;
  if (!IsVersionHigherOrEqualThan(kStoredCalibrationVersion)) return RC_SERVER_VERSION_TOO_OLD;
  if (name == nullptr) return RC_WRONG_PARAMETER;
  const std::string_view text(name);
  if (text.empty() || !commands::IsSafeUnquotedText(text)) return RC_WRONG_PARAMETER;
  const std::string command =
      save ? commands::SaveCalibration(text) : commands::LoadCalibration(text);
  platform::Event& reply =
      Replies().Plain(save ? PlainReply::kSaveCalibration : PlainReply::kLoadCalibration);
  if (int result = SendAndWait(command, reply); result != RC_SUCCESS) return result;
  if (!save) Calibration().MarkCalibrated();
  return RC_SUCCESS;
}

}  // namespace
}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_GetCalibrationParameter(CalibrationSetupStruct* setup) {
  return GuardedCall({"tr_GetCalibrationParameter", RC_WAIT_FAILED},
                     [&] { return GetCalibrationParameter(setup); });
}

TR_EXPORT int TR_API tr_GetCalibrationPoint(int number, CalibPointStruct* point) {
  return GuardedCall({"tr_GetCalibrationPoint", RC_WAIT_FAILED},
                     [&] { return GetCalibrationPoint(number, point); });
}

TR_EXPORT int TR_API tr_GetCurrentCalibrationPoint(CalibPointStruct* point) {
  return GuardedCall({"tr_GetCurrentCalibrationPoint", RC_NO_VALID_DATA},
                     [&] { return GetCurrentCalibrationPoint(point); });
}

TR_EXPORT int TR_API tr_ChangeCalibrationPoint(int number, int positionX, int positionY) {
  return GuardedCall({"tr_ChangeCalibrationPoint", RC_WAIT_FAILED},
                     [&] { return ChangeCalibrationPoint(number, positionX, positionY); });
}

TR_EXPORT int TR_API tr_ResetCalibrationPoints() {
  return GuardedCall({"tr_ResetCalibrationPoints", RC_WAIT_FAILED},
                     [] { return ResetCalibrationPoints(); });
}

TR_EXPORT int TR_API tr_SaveCalibration(const char* name) {
  return GuardedCall({"tr_SaveCalibration", RC_WAIT_FAILED},
                     [&] { return StoreOrLoadCalibration(StoredCalibration::kSave, name); });
}

TR_EXPORT int TR_API tr_LoadCalibration(const char* name) {
  return GuardedCall({"tr_LoadCalibration", RC_WAIT_FAILED},
                     [&] { return StoreOrLoadCalibration(StoredCalibration::kLoad, name); });
}

}  // extern "C"
