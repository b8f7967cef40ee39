/*
 * Drives a calibration from both sides: the exported calls check the state and send commands, and
 * the Handle functions act on the server's replies. SetupCalibration stores the settings that
 * Calibrate reads later. Calibrate sends the start command and waits for calibration.started,
 * which HandleCalibrationStarted sets once the previous run's points and marks are cleared. Point
 * replies then fill the point list, change replies move the current point, and a finish or abort
 * sets the result, stops the run and closes the window. The point list and its current number are
 * guarded by the lock of CalibrationPointSignal().
 */
#include "calibration/calibration_control.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <string>

#include "api/api_guard.h"
#include "calibration/calibration_module.h"
#include "calibration/calibration_setup.h"
#include "calibration/calibration_signals.h"
#include "calibration/display_information.h"
#include "calibration/target_windows.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"
#include "calibration/visualization_threads.h"
#include "link/calibration_parameters.h"
#include "link/command_formats.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "link/text_fields.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

void LogCalibration(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().calibration, text);
}

CalibrationPointList& PointList() { return Module<CalibrationModule>().calibrationPoints; }

// The caller holds the lock of CalibrationPointSignal(). Compares the points' own numbers, not
// their positions in the list; of two points with the same number the earlier one is returned, and
// a miss gives kNoCurrentPoint.
CalibPointStruct FindLocked(int number) {
  for (const CalibPointStruct& point : PointList().points) {
    if (point.number == number) return point;
  }
  return kNoCurrentPoint;
}

// Checks the number alone, without regard to the tracker. Method 3 therefore fails as
// RC_WRONG_PARAMETER, while an accepted number that the device refuses gives
// RC_WRONG_CALIBRATION_METHOD. Method 0 passes, but Calibrate shows no visualization for it.
bool IsAcceptedMethod(int method) {
  switch (method) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 9:
    case 13:
      return true;
    default:
      return false;
  }
}

bool IsSwitch(int value) { return value == 0 || value == 1; }

// The first field of the set-up outside its range, in the order the
// set-up checks them.
bool IsValidSetup(const CalibrationSetupStruct& setup) {
  auto isBrightness = [](int value) { return value >= 0 && value <= kMaxBrightness; };
  return IsAcceptedMethod(setup.method) && IsSwitch(setup.visualization) &&
         IsSwitch(setup.displayDevice) && isBrightness(setup.backgroundBrightness) &&
         isBrightness(setup.foregroundBrightness) && IsSwitch(setup.autoAccept) &&
         setup.targetShape >= 0 && setup.targetShape <= kMaxTargetShape && IsSwitch(setup.speed);
}

bool HasNoCalibration(int deviceKind) {
  return deviceKind == device_kind::kNone || deviceKind == device_kind::kCustom;
}

}  // namespace

CalibrationState& Calibration() { return Module<CalibrationModule>().calibration; }

CurrentPointSignal& CalibrationPointSignal() {
  return Module<CalibrationModule>().calibrationPoint;
}

void ClearCalibrationPoints() {
  std::lock_guard guard(CalibrationPointSignal().lock());
  PointList().points.clear();
}

int AddCalibrationPoint(int number, int x, int y) {
  if (number < 0 || x < 0 || y < 0) return RC_WRONG_PARAMETER;
  std::lock_guard guard(CalibrationPointSignal().lock());
  std::vector<CalibPointStruct>& points = PointList().points;
  // When the list is full the point is left out and the call still succeeds. A number already in
  // the list is appended again, and FindLocked goes on returning the earlier entry.
  if (points.size() < kMaxCalibrationPoints) points.push_back({number, x, y});
  return RC_SUCCESS;
}

CalibPointStruct FindCalibrationPoint(int number) {
  std::lock_guard guard(CalibrationPointSignal().lock());
  return FindLocked(number);
}

// Returns a copy made under the lock, so the caller can walk it while replies add points or clear
// the list.
std::vector<CalibPointStruct> CalibrationPoints() {
  std::lock_guard guard(CalibrationPointSignal().lock());
  return PointList().points;
}

void SetCurrentCalibrationPoint(int number) {
  CurrentPointSignal& signal = CalibrationPointSignal();
  std::optional<CalibPointStruct> point;
  {
    std::lock_guard guard(signal.lock());
    PointList().currentNumber = number;
    // For 0 or a negative number the optional stays empty, which signals that there is no current
    // point; CloseCalibrationWindow passes -1 for this. A positive number missing from the list
    // still signals a value, namely kNoCurrentPoint.
    if (number > 0) point = FindLocked(number);
  }
  // Signalled with the lock free: the callback thread only tries the lock,
  // and a wake-up that finds it taken is dropped.
  signal.Set(point);
}

void CloseCalibrationWindow() {
  SetCurrentCalibrationPoint(-1);
  // The hook may be unset. It is taken into a local first, so that the test and the call use the
  // same one.
  if (auto close = TargetWindows().closeCalibrationWindow) close();
}

int SetupCalibration(const CalibrationSetupStruct* setup) {
  if (setup == nullptr || !IsValidSetup(*setup)) return RC_WRONG_PARAMETER;
  // Both checks come before anything is stored, so a refused set-up leaves the earlier one in
  // force.
  if (IsCalibrationMethodRefused(State().tracker.deviceKind, setup->method, true)) {
    return RC_WRONG_CALIBRATION_METHOD;
  }
  CalibrationSetupStore& store = CalibrationSetup();
  CalibrationSetupStruct stored = *setup;
  // The caller's file name may fill the whole array without a terminator; the last byte is forced
  // to zero so that the %s below stops inside it. This is done on the copy, and the caller's
  // record stays as it was.
  stored.targetFilename[sizeof stored.targetFilename - 1] = '\0';
  store.Store(stored);
  // The result is not looked at here: Calibrate sets the display again and returns the failure.
  SetCalibrationDisplay(setup->displayDevice);
  CalibrationParameters& parameters = CalibrationSettings();
  parameters.autoAccept = setup->autoAccept;
  SetCalibrationParameter(kCalibrationParameterAutoAccept, setup->autoAccept);
  parameters.speed = setup->speed;
  SetCalibrationParameter(kCalibrationParameterSpeed, setup->speed);
  ApiLogger& logger = Logger();
  if (logger.SelectsCategory(logger.categories().calibration)) {
    char line[400];
    std::snprintf(line, sizeof line,
                  "DEBUG_CALIBRATION: SetCalibrationPoint Shape: %i Size: %i Filename: %s",
                  stored.targetShape, stored.targetSize, stored.targetFilename);
    LogCalibration(line);
  }
  DefineChosenValidationGrid();
  return RC_SUCCESS;
}

int Calibrate() {
  LogCalibration("DEBUG_CALIBRATION: Calibration start");
  LibraryState& state = State();
  // The connection, the device kind and the method are checked in this order before any state
  // changes, so a refused call leaves the last result alone.
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  const int deviceKind = state.tracker.deviceKind;
  if (HasNoCalibration(deviceKind)) return RC_WRONG_DEVICE;
  CalibrationSetupStore& setup = CalibrationSetup();
  if (IsCalibrationMethodRefused(deviceKind, setup.method(), false)) {
    return RC_WRONG_CALIBRATION_METHOD;
  }
  // A shown calibration runs: it goes on.
  if (CalibrationWindowOpen()) return RC_SUCCESS;

  CalibrationState& calibration = Calibration();
  GetDisplayDeviceInformation();
  // Set before the command goes out, because the reply handlers write the same field: a reset
  // after the send could wipe out an abort that has already arrived.
  calibration.result = RC_SUCCESS;
  const int visualization = setup.visualization();
  if (int result = SetCalibrationDisplay(setup.displayDevice()); result != RC_SUCCESS) {
    return result;
  }
  const int method = setup.method();
  // Waits for the event that HandleCalibrationStarted sets. On failure the run is not marked as
  // running and no visualization thread is started.
  if (int result = SendAndWait(commands::Calibrate(method), calibration.started);
      result != RC_SUCCESS) {
    return result;
  }
  calibration.running.Start();
  if (setup.visualization() == 1 && method > 0) {
    StartVisualizationThread(Module<CalibrationModule>().calibrationVisualizationThread,
                             "CalibrationVisualizationThread", CalibrationVisualizationThread,
                             calibration.visualizationDone);
  }
  // Blocks only with visualization on, the blocking switch set and a method above 0. Otherwise the
  // call returns while the calibration is still going on, and its end shows later in the state the
  // handlers write.
  if (visualization == 1 && state.switches.blockingCalibration == 1 && method > 0) {
    if (int result = WaitForRunEnd(calibration.visualizationDone); result != RC_SUCCESS) {
      return result;
    }
  }
  // After a blocking wait this holds what the handlers left: RC_CALIBRATION_ABORTED for an abort,
  // RC_SUCCESS for a finish.
  return calibration.result;
}

void HandleCalibrationStarted(std::string_view) {
  LogReceived("ET_CAL");
  LogCalibration("DEBUG_CALIBRATION: Calibration started received");
  CalibrationState& calibration = Calibration();
  ClearCalibrationPoints();
  calibration.pointChanged.Reset();
  CalibrationPointSignal().changedEvent().Reset();
  calibration.visualizationDone.Reset();
  calibration.MarkNotCalibrated();
  // Set last, because it releases Calibrate, which then starts the visualization thread. A reset
  // done after this could erase a signal of the new run.
  calibration.started.Set();
}

void HandleCalibrationPoint(std::string_view text) {
  LogReceived("ET_PNT");
  std::array<std::string_view, 4> tokens{};
  // The first token is skipped below, so a count of 4 means that number, x and y are all present;
  // with a count of 3, y stays 0.
  const std::size_t count = SplitTokens(text, tokens);
  // Parsed as far as the tokens go: a missing value reads 0.
  const int number = count > 1 ? ParseInt(tokens[1]) : 0;
  const int x = count > 2 ? ParseInt(tokens[2]) : 0;
  const int y = count > 3 ? ParseInt(tokens[3]) : 0;
  AddCalibrationPoint(number, x, y);
  // Set even when AddCalibrationPoint turned the point down for a negative value, so whoever waits
  // for the reply is woken either way.
  Calibration().pointReply.Set();
  ApiLogger& logger = Logger();
  if (logger.SelectsCategory(logger.categories().calibration)) {
    char line[96];
    std::snprintf(line, sizeof line, "DEBUG_CALIBRATION: Calibration Point info: %i x: %i y %i",
                  number, x, y);
    LogCalibration(line);
  }
}

void HandleCalibrationChange(std::string_view text) {
  LogReceived("ET_CHG");
  const int number = ParseInt(TokenAt(text, 1));
  SetCurrentCalibrationPoint(number);
  // The target is moved after the current number is set. For a number not in the list the hook
  // gets kNoCurrentPoint.
  if (auto move = TargetWindows().moveCalibrationTarget) move(FindCalibrationPoint(number));
  // Comes last, so that a thread woken by it finds the new current point in place.
  Calibration().pointChanged.Set();
}

// Changes no state: the current point moves on in HandleCalibrationChange.
void HandleCalibrationAccepted(std::string_view) {
  LogReceived("ET_ACC");
  LogCalibration("DEBUG_CALIBRATION: Calibration Point receive accept");
}

void HandleCalibrationResult(std::string_view text) {
  LogReceived("ET_CSP");
  ApiLogger& logger = Logger();
  // The reply serves only the log, so its numbers are not parsed when the category is off.
  if (!logger.SelectsCategory(logger.categories().calibration)) return;
  char line[160];
  std::snprintf(line, sizeof line, "DEBUG_CALIBRATION: Calibration result:\t%.3lf\t%.3lf",
                ParseDouble(TokenAt(text, 2)), ParseDouble(TokenAt(text, 3)));
  LogCalibration(line);
}

void HandleCalibrationFinished(std::string_view) {
  LogReceived("ET_FIN");
  LogCalibration("DEBUG_CALIBRATION: Calibration finished");
  CalibrationState& calibration = Calibration();
  // The state first, then the wake-ups: a caller that reacts to the end of
  // the run (the callback's last point, the window's close) finds the
  // tracker calibrated.
  calibration.result = RC_SUCCESS;
  calibration.MarkCalibrated();
  calibration.running.Stop();
  CloseCalibrationWindow();
  calibration.pointChanged.Set();
}

void HandleCalibrationAborted(std::string_view) {
  LogReceived("ET_BRK");
  LogCalibration("DEBUG_CALIBRATION: Calibration aborted");
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().validation, "DEBUG_VALIDATION: Calibration aborted");
  CalibrationState& calibration = Calibration();
  // An abort that arrives with no run in progress is only logged. Without this test it would take
  // the calibrated mark away from a calibration that has already finished.
  if (!calibration.running.IsRunning()) return;
  calibration.MarkNotCalibrated();
  // Written before the window closes and the events fire, as in HandleCalibrationFinished, so that
  // a woken caller reads the abort and not the earlier RC_SUCCESS.
  calibration.result = RC_CALIBRATION_ABORTED;
  calibration.running.Stop();
  CloseCalibrationWindow();
  calibration.pointChanged.Set();
}

namespace {

// "ET_ACC" or "ET_BRK": the server answers, and its reply's handler acts.
int SendCalibrationCommand(const std::string& command) {
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  // Refuses only kNone, whereas Calibrate also refuses kCustom.
  if (state.tracker.deviceKind == device_kind::kNone) return RC_WRONG_DEVICE;
  return SendRawCommand(command);
}

// Sends "ET_BRK" for a calibration, whose end the server's reply brings. A
// validation is walked by the library alone and the server knows nothing of
// it: the abort ends a running one here, as the Esc key does, also when the
// send failed.
int AbortCalibration() {
  const int result = SendCalibrationCommand(commands::AbortCalibration());
  // These are the codes SendCalibrationCommand gives when its own checks stop it before the send;
  // the validation is then left running.
  if (result != RC_NOT_CONNECTED && result != RC_WRONG_DEVICE) CancelValidation();
  return result;
}

}  // namespace
}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_SetupCalibration(CalibrationSetupStruct* setup) {
  return GuardedCall({"tr_SetupCalibration", RC_WRONG_PARAMETER},
                     [&] { return SetupCalibration(setup); });
}

TR_EXPORT int TR_API tr_Calibrate() {
  return GuardedCall({"tr_Calibrate", RC_WAIT_FAILED}, [] { return Calibrate(); });
}

TR_EXPORT int TR_API tr_AcceptCalibrationPoint() {
  return GuardedCall({"tr_AcceptCalibrationPoint", RC_SEND_FAILED}, [] {
    LibraryState& state = State();
    // Repeats the checks of SendCalibrationCommand, so that the log does not report an accept that
    // those checks hold back.
    if (state.connection.IsConnected() && state.tracker.deviceKind != device_kind::kNone) {
      LogCalibration("DEBUG_CALIBRATION: Calibration Point send accept");
    }
    return SendCalibrationCommand(commands::AcceptCalibrationPoint());
  });
}

TR_EXPORT int TR_API tr_AbortCalibration() {
  return GuardedCall({"tr_AbortCalibration", RC_SEND_FAILED}, [] { return AbortCalibration(); });
}

}  // extern "C"
