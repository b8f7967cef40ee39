#include "calibration/validation.h"

#include <array>
#include <mutex>
#include <string>

#include "api/api_guard.h"
#include "calibration/calibration_control.h"
#include "calibration/calibration_module.h"
#include "calibration/calibration_setup.h"
#include "calibration/calibration_signals.h"
#include "calibration/display_information.h"
#include "calibration/target_windows.h"
#include "calibration/validation_grid.h"
#include "calibration/validation_questions.h"
#include "calibration/visualization_threads.h"
#include "link/command_formats.h"
#include "link/system_info.h"
#include "link/text_fields.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/connection_thread.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// A reply this short carries no values.
constexpr std::size_t kShortestValidationReply = 10;
// The values of a validation result per eye; the last two are the deviations.
constexpr std::size_t kResultValuesPerEye = 5;

AccuracyStore& Accuracy() { return Module<CalibrationModule>().accuracy; }

void LogValidation(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().validation, text);
}

void LogValidationNumber(std::string_view text, long long number) {
  ApiLogger& logger = Logger();
  logger.LogCategoryNumber(logger.categories().validation, text, number);
}

// Publishes the grid's current point to the callback thread.
void PublishCurrentValidationPoint() {
  const CalibPointStruct point = ValidationWindow().CurrentPoint();
  ValidationPointSignal().Set(point.number > 0 ? std::optional(point) : std::nullopt);
}

// The reals that follow the command word, -1.0 where the reply ends early.
class ReplyValues {
 public:
  explicit ReplyValues(std::string_view text) : tokens_(text) { tokens_.Next(); }
  double Next() {
    const std::string_view token = tokens_.Next();
    return token.empty() ? -1.0 : ParseDouble(token);
  }

 private:
  Tokenizer tokens_;
};

ValidationPointResult ReadPointResult(std::string_view text, int number) {
  ValidationPointResult result;
  result.number = number;
  ReplyValues values(text);
  auto readLeft = [&] {
    result.gazeLeftX = values.Next();
    result.gazeLeftY = values.Next();
    result.deviationLeftX = values.Next();
    result.deviationLeftY = values.Next();
  };
  auto readRight = [&] {
    result.gazeRightX = values.Next();
    result.gazeRightY = values.Next();
    result.deviationRightX = values.Next();
    result.deviationRightY = values.Next();
  };
  switch (State().eyeMode.trackedEye) {
    case EyeModeSetting::kLeft:
      readLeft();
      break;
    case EyeModeSetting::kRight:
      readRight();
      break;
    case EyeModeSetting::kBoth:
      readLeft();
      switch (State().tracker.deviceKind) {
        case device_kind::kQuova:
        case device_kind::kMriMeg:
          // These trackers report one gaze for both eyes.
          result.gazeRightX = result.gazeLeftX;
          result.gazeRightY = result.gazeLeftY;
          result.deviationRightX = result.deviationLeftX;
          result.deviationRightY = result.deviationLeftY;
          break;
        case device_kind::kLyn:
        case device_kind::kLynOem:
          readRight();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return result;
}

void LogAccuracy(const AccuracyResultStruct& accuracy) {
  ApiLogger& logger = Logger();
  const DebugFlag& flag = logger.categories().accuracyMonitor;
  logger.LogCategory(flag, "DEBUG_ACCURACY_MONITOR: end Accuracy calculation");
  logger.LogCategoryNumber(flag, "DEBUG_ACCURACY_MONITOR: deviationLX: ", accuracy.deviationLeftX);
  logger.LogCategoryNumber(flag, "DEBUG_ACCURACY_MONITOR: deviationLY: ", accuracy.deviationLeftY);
  logger.LogCategoryNumber(flag, "DEBUG_ACCURACY_MONITOR: deviationRX: ", accuracy.deviationRightX);
  logger.LogCategoryNumber(flag, "DEBUG_ACCURACY_MONITOR: deviationRY: ", accuracy.deviationRightY);
}

// The run is over: no point is due any more and the window closes. The
// state changes before the wake-ups, so that a blocking tr_Validate that
// returns when the window has gone finds the validation no longer running.
// `validated` changes after the run has stopped: a caller that sees the
// run ended and at once starts the next finds nothing of this one left to
// stop the new one.
void StopValidationRun(bool validated) {
  ValidationState& validation = Validation();
  ValidationAnswers().EndRun();
  validation.running.Stop();
  validation.watchWake.Set();
  ValidationWindow().Close();
  validation.SetValidated(validated);
  if (auto close = TargetWindows().closeValidationWindow) close();
  PublishCurrentValidationPoint();
  validation.pointChanged.Set();
}

// The reply for the last point has come.
void EndValidation() {
  ValidationGrid& grid = ValidationWindow();
  if (auto draw = TargetWindows().drawAccuracyMonitor) draw();
  // The result is in place before anything tells that the validation has
  // ended (the validated state, the window's close, the callback's last
  // point), so that no caller reads the accuracy of the run before.
  const ValidationMeans means = grid.means();
  const AccuracyResultStruct accuracy{means.leftX, means.leftY, means.rightX, means.rightY};
  {
    std::lock_guard guard(Accuracy().lock);
    Accuracy().result = accuracy;
  }
  LogValidation("DEBUG_VALIDATION: Validation end received");
  StopValidationRun(true);
  LogAccuracy(accuracy);
}

}  // namespace

ValidationState& Validation() { return Module<CalibrationModule>().validation; }

CurrentPointSignal& ValidationPointSignal() { return Module<CalibrationModule>().validationPoint; }

AccuracyResultStruct AccuracyResult() {
  std::lock_guard guard(Accuracy().lock);
  return Accuracy().result;
}

namespace {

ValidationReplyWatchState& ReplyWatch() { return Module<CalibrationModule>().replyWatch; }

void StartReplyWatch() {
  ValidationReplyWatchState& watch = ReplyWatch();
  std::lock_guard guard(watch.lock);
  if (watch.running) return;
  watch.running = StartConnectionThread(Module<CalibrationModule>().validationReplyWatchThread,
                                        "ValidationReplyWatch", ValidationReplyWatch);
}

}  // namespace

int Validate() {
  LogValidation("DEBUG_VALIDATION: Validation start");
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!Calibration().IsCalibrated()) return RC_NOT_CALIBRATED;
  const int deviceKind = state.tracker.deviceKind;
  if (deviceKind == device_kind::kNone || deviceKind == device_kind::kCustom) {
    return RC_WRONG_DEVICE;
  }
  // A shown validation runs: it goes on.
  if (ValidationWindowOpen()) return RC_SUCCESS;

  CalibrationSetupStore& setup = CalibrationSetup();
  const int visualization = setup.visualization();
  if (int result = SetCalibrationDisplay(setup.displayDevice()); result != RC_SUCCESS) {
    return result;
  }
  ValidationState& validation = Validation();
  ValidationGrid& grid = ValidationWindow();
  validation.result = RC_SUCCESS;
  ValidationAnswers().StartRun();
  validation.visualizationDone.Reset();
  validation.running.Start();
  validation.pointChanged.Set();
  validation.SetValidated(false);
  grid.Restart();
  if (visualization == 1) {
    StartVisualizationThread(Module<CalibrationModule>().validationVisualizationThread,
                             "ValidationVisualizationThread", ValidationVisualizationThread,
                             validation.visualizationDone);
  }
  ValidationAnswers().AskPoint(grid.GetValidationPoint(1));
  validation.watchWake.Set();  // a watch still running looks at the new point
  StartReplyWatch();
  PublishCurrentValidationPoint();
  validation.pointChanged.Set();
  if (visualization == 1 && state.switches.blockingCalibration == 1) {
    if (int result = WaitForRunEnd(validation.visualizationDone); result != RC_SUCCESS) {
      return result;
    }
  }
  return validation.result;
}

void CancelValidation() {
  ValidationState& validation = Validation();
  if (!validation.running.IsRunning()) return;
  validation.result = RC_CALIBRATION_ABORTED;
  StopValidationRun(false);
}

namespace {

// The due point's repeats got no reply either: the run ends without a
// result, and a blocking tr_Validate returns the time-out.
void FailValidation(std::uint64_t run) {
  ValidationState& validation = Validation();
  if (ValidationAnswers().run() != run) return;  // a new run has begun meanwhile
  Logger().LogMask(log_mask::kErrors, "Validation failed: the server did not answer a point");
  validation.result = RC_RESPONSE_TIMEOUT;
  StopValidationRun(false);
  ValidationAnswers().FailRun();
}

}  // namespace

void ValidationReplyWatch() {
  LogThreadLine("Start ValidationReplyWatch");
  ValidationState& validation = Validation();
  ValidationQuestions& questions = ValidationAnswers();
  ValidationReplyWatchState& watch = ReplyWatch();
  platform::Event& disconnect = State().disconnectEvent;
  for (;;) {
    {
      std::lock_guard guard(watch.lock);
      if (disconnect.IsSet() || !validation.running.IsRunning()) {
        watch.running = false;
        break;
      }
    }
    const auto wait = questions.UntilNextLook();
    if (platform::WaitForAny({&disconnect, &validation.watchWake},
                             static_cast<int>(wait.count())) == platform::kWaitTimeout) {
      const std::uint64_t run = questions.run();
      if (questions.RepeatIfLate(run) == ValidationQuestions::Due::kFailed) FailValidation(run);
    }
  }
  LogThreadLine("End ValidationReplyWatch");
}

void HandleValidationPoint(std::string_view text) {
  LogReceived("ET_VLX");
  ApiLogger& logger = Logger();
  logger.LogCategoryPrefixed(logger.categories().validation, "DEBUG_VALIDATION: receiving ", text);
  ValidationState& validation = Validation();
  if (text.size() <= kShortestValidationReply) return;
  // One answer per point: a late first answer and the answer to a repeat
  // are one, and an answer to an ended run is none. Every answer is paired
  // with its question, also when no validation runs any more.
  if (ValidationAnswers().TakeAnswer(validation.running.IsRunning()) !=
      ValidationQuestions::Answer::kForDuePoint) {
    return;
  }
  ValidationGrid& grid = ValidationWindow();
  const CalibPointStruct from = grid.CurrentPoint();
  grid.AddValidationPointResult(ReadPointResult(text, grid.currentNumber()));
  const CalibPointStruct next = grid.NextValidationPoint();
  if (next.positionX < 1 || next.positionY < 1) {
    EndValidation();
    return;
  }
  if (auto move = TargetWindows().moveValidationTarget) move(from, next);
  LogValidationNumber("DEBUG_VALIDATION: Draw Validation Window and Validation Point no: ",
                      next.number);
  LogValidationNumber("DEBUG_VALIDATION: Draw Validation Window and Validation Point positionX: ",
                      next.positionX);
  LogValidationNumber("DEBUG_VALIDATION: Draw Validation Window and Validation Point positionY: ",
                      next.positionY);
  ValidationAnswers().AskPoint(next);
  PublishCurrentValidationPoint();
  validation.pointChanged.Set();
}

void HandleValidationResult(std::string_view text) {
  LogReceived("ET_VLS");
  const std::string_view eyes = TokenAt(text, 1);
  Tokenizer tokens(text);
  tokens.Skip(2);
  // The fourth and fifth value of an eye's five are its deviations; an eye
  // whose values end early keeps what it had.
  auto readDeviations = [&](double& x, double& y) {
    std::array<std::string_view, kResultValuesPerEye> values{};
    for (std::string_view& value : values) value = tokens.Next();
    if (!values[3].empty()) x = ParseDouble(values[3]);
    if (!values[4].empty()) y = ParseDouble(values[4]);
  };
  std::lock_guard guard(Accuracy().lock);
  AccuracyResultStruct& accuracy = Accuracy().result;
  if (Contains(eyes, "left")) readDeviations(accuracy.deviationLeftX, accuracy.deviationLeftY);
  if (Contains(eyes, "right")) readDeviations(accuracy.deviationRightX, accuracy.deviationRightY);
}

int GetAccuracy(AccuracyResultStruct* accuracy, int visualization) {
  if (accuracy == nullptr) return RC_WRONG_PARAMETER;
  *accuracy = kNoAccuracy;
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!Calibration().IsCalibrated()) return RC_NOT_CALIBRATED;
  if (!Validation().IsValidated()) return RC_NOT_VALIDATED;
  if (visualization != 0 && visualization != 1) return RC_WRONG_PARAMETER;
  *accuracy = AccuracyResult();
  if (accuracy->deviationLeftX == -1.0 && accuracy->deviationLeftY == -1.0 &&
      accuracy->deviationRightX == -1.0 && accuracy->deviationRightY == -1.0) {
    return RC_NO_VALID_DATA;
  }
  if (visualization == 1) {
    if (auto show = TargetWindows().showAccuracyMonitor) show();
  }
  return RC_SUCCESS;
}

}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_Validate() {
  return GuardedCall({"tr_Validate", RC_WAIT_FAILED}, [] { return Validate(); });
}

TR_EXPORT int TR_API tr_GetAccuracy(AccuracyResultStruct* accuracy, int visualization) {
  return GuardedCall({"tr_GetAccuracy", RC_WRONG_PARAMETER},
                     [&] { return GetAccuracy(accuracy, visualization); });
}

}  // extern "C"
