// Calibration, validation and stored calibrations through the public API,
// against a scripted server that answers as a tracker would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "calibration_setup.h"
#include "scripted_tracker.h"
#include "temp_dir.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLyn = "LYN USB";
constexpr const char* kCurrentVersion = "2.11.3";

// What the calibration callback was given, in order.
std::mutex pointsMutex;
std::vector<CalibPointStruct> deliveredPoints;

void TR_API RecordPoint(CalibPointStruct point) {
  std::lock_guard guard(pointsMutex);
  deliveredPoints.push_back(point);
}

std::vector<CalibPointStruct> DeliveredPoints() {
  std::lock_guard guard(pointsMutex);
  return deliveredPoints;
}

bool IsNoPoint(const CalibPointStruct& point) {
  return point.number == -1 && point.positionX == -1 && point.positionY == -1;
}

CalibrationSetupStruct SetupOf(int method, int visualization) {
  return CalibrationSetupOf(method, visualization);
}

class Calibration : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TIRAVO_DISPLAY", "headless", 1); }

  // Connects to a scripted tracker that confirms calibrations.
  // `lastCommand`: the last command the connect sends to such a tracker.
  void ConnectTo(const char* device, const char* version = kCurrentVersion,
                 const char* lastCommand = "ET_FIX") {
    tracker_ = std::make_unique<ScriptedTracker>(device, version);
    for (const char* method : {"ET_CAL 5", "ET_CAL 9", "ET_CAL 2", "ET_CAL 0"})
      tracker_->Answer(method, {"ET_CAL"});
    ASSERT_EQ(tracker_->Connect(), RC_SUCCESS);
    // The connect's own commands are over once the streams were asked for.
    ASSERT_TRUE(Eventually([&] {
      for (const std::string& c : tracker_->Commands())
        if (c.starts_with(lastCommand)) return true;
      return false;
    }));
  }

  // Starts a calibration and plays the server's points and its end.
  void CalibrateTo(const std::vector<std::string>& serverMessages) {
    ASSERT_EQ(tr_Calibrate(), RC_SUCCESS);
    for (const std::string& message : serverMessages) tracker_->Send(message);
  }

  // A finished 5-point calibration.
  void Calibrated() {
    CalibrateTo({"ET_FIN"});
    ASSERT_TRUE(Eventually([] {
      CalibPointStruct point;
      return tr_GetCurrentCalibrationPoint(&point) == RC_NO_VALID_DATA;
    }));
  }

  ScriptedTracker& tracker() { return *tracker_; }

  std::unique_ptr<ScriptedTracker> tracker_;
};

TEST_F(Calibration, ThirteenPointsAreRefusedOnLynTrackersOnly) {
  CalibrationSetupStruct thirteen = SetupOf(13, 0);
  // Before connecting the device kind is none: accepted.
  EXPECT_EQ(tr_SetupCalibration(&thirteen), RC_SUCCESS);
  ConnectTo(kLyn);
  const std::size_t mark = tracker().Mark();
  EXPECT_EQ(tr_Calibrate(), RC_WRONG_CALIBRATION_METHOD);
  EXPECT_EQ(tr_SetupCalibration(&thirteen), RC_WRONG_CALIBRATION_METHOD);
  EXPECT_EQ(tracker().WaitForCommandsSince(mark, 0), std::vector<std::string>{});
  EXPECT_EQ(tr_SetupCalibration(nullptr), RC_WRONG_PARAMETER);
}

TEST_F(Calibration, SetUpIsCheckedFieldByFieldAndKeptWhole) {
  ConnectTo(kLyn);
  tracker().Answer("ET_CPA 2", {"ET_CPA 2 1"});
  tracker().Answer("ET_CPA 3", {"ET_CPA 3 1"});
  CalibrationSetupStruct setup = SetupOf(9, 0);
  setup.speed = 1;
  setup.backgroundBrightness = 230;
  setup.foregroundBrightness = 230;
  setup.targetShape = 3;
  std::snprintf(setup.targetFilename, sizeof setup.targetFilename, "target.png");
  ASSERT_EQ(tr_SetupCalibration(&setup), RC_SUCCESS);

  struct Refused {
    const char* field;
    void (*spoil)(CalibrationSetupStruct&);
  };
  const Refused refused[] = {
      {"method 3", [](CalibrationSetupStruct& s) { s.method = 3; }},
      {"visualization 2", [](CalibrationSetupStruct& s) { s.visualization = 2; }},
      {"display 2", [](CalibrationSetupStruct& s) { s.displayDevice = 2; }},
      {"background 256", [](CalibrationSetupStruct& s) { s.backgroundBrightness = 256; }},
      {"foreground -1", [](CalibrationSetupStruct& s) { s.foregroundBrightness = -1; }},
      {"auto accept 2", [](CalibrationSetupStruct& s) { s.autoAccept = 2; }},
      {"shape 4", [](CalibrationSetupStruct& s) { s.targetShape = 4; }},
      {"speed -1", [](CalibrationSetupStruct& s) { s.speed = -1; }},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.field);
    CalibrationSetupStruct spoilt = SetupOf(2, 1);
    r.spoil(spoilt);
    EXPECT_EQ(tr_SetupCalibration(&spoilt), RC_WRONG_PARAMETER);
  }

  CalibrationSetupStruct read{};
  ASSERT_EQ(tr_GetCalibrationParameter(&read), RC_SUCCESS);
  EXPECT_EQ(read.method, 9);
  EXPECT_EQ(read.visualization, 0);
  EXPECT_EQ(read.speed, 1);
  EXPECT_EQ(read.foregroundBrightness, 230) << "a foreground equal to the background is kept";
  EXPECT_EQ(read.backgroundBrightness, 230);
  EXPECT_EQ(read.targetShape, 3);
  EXPECT_STREQ(read.targetFilename, "target.png");
}

TEST_F(Calibration, DefaultSetUpCalibratesFivePointsOnThePrimaryDisplay) {
  ConnectTo(kLyn);
  const std::size_t mark = tracker().Mark();
  // Visualised and blocking by default; without a target window the call
  // returns once the server has confirmed.
  EXPECT_EQ(tr_Calibrate(), RC_SUCCESS);
  EXPECT_EQ(tracker().WaitForCommandsSince(mark, 2),
            (std::vector<std::string>{"ET_CSZ 1920 1080", "ET_CAL 5"}));
}

TEST_F(Calibration, WithoutVisualizationReturnsAtTheServersConfirmationAlsoWhenBlocking) {
  CalibrationSetupStruct setup = SetupOf(9, 0);
  ASSERT_EQ(tr_SetupCalibration(&setup), RC_SUCCESS);
  ASSERT_EQ(tr_Log("ENABLE API FUNCTIONALITY: BLOCKING_CALIBRATION"), RC_SUCCESS);
  ConnectTo(kLyn);
  ASSERT_EQ(tr_SetResolution(1280, 1024), RC_SUCCESS);
  const std::size_t mark = tracker().MarkAfter(0, "ET_CSZ");
  EXPECT_EQ(tr_Calibrate(), RC_SUCCESS);
  EXPECT_EQ(tracker().WaitForCommandsSince(mark, 2),
            (std::vector<std::string>{"ET_CSZ 1280 1024", "ET_CAL 9"}));
  CalibPointStruct point;
  EXPECT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_SUCCESS) << "the calibration runs on";

  tracker().Answer("ET_CAL 9", {});
  EXPECT_EQ(tr_Calibrate(), RC_RESPONSE_TIMEOUT) << "an unconfirmed start";
}

TEST_F(Calibration, CallbackFollowsThePointsAndEndsWithNoPoint) {
  ConnectTo(kLyn);
  tr_SetCalibrationCallback(RecordPoint);
  CalibrateTo({"ET_PNT 1 960 540", "ET_PNT 2 192 108", "ET_PNT 2 1 1", "ET_CHG 1"});
  ASSERT_TRUE(Eventually([] { return DeliveredPoints().size() == 1; }));
  CalibPointStruct point{};
  ASSERT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_SUCCESS);
  EXPECT_EQ(point.number, 1);
  EXPECT_EQ(point.positionX, 960);
  EXPECT_EQ(tr_AcceptCalibrationPoint(), RC_SUCCESS);
  tracker().Send("ET_ACC");
  tracker().Send("ET_CHG 2");
  ASSERT_TRUE(Eventually([] { return DeliveredPoints().size() == 2; }));
  tracker().Send("ET_CSP 5 0.412 0.377");
  tracker().Send("ET_FIN");
  ASSERT_TRUE(Eventually([] { return DeliveredPoints().size() == 3; }));

  const std::vector<CalibPointStruct> points = DeliveredPoints();
  EXPECT_EQ(points[0].number, 1);
  EXPECT_EQ(points[1].number, 2);
  EXPECT_EQ(points[1].positionX, 192) << "the first entry of a number counts";
  EXPECT_TRUE(IsNoPoint(points[2]));
  EXPECT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_NO_VALID_DATA);
  EXPECT_TRUE(IsNoPoint(point));

  // An abort when no calibration runs changes nothing: still calibrated.
  tracker().Send("ET_BRK");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(DeliveredPoints().size(), 3u);
  AccuracyResultStruct accuracy{};
  EXPECT_EQ(tr_GetAccuracy(&accuracy, 0), RC_NOT_VALIDATED) << "not RC_NOT_CALIBRATED";
}

TEST_F(Calibration, AbortClearsCalibratedAndEndsWithNoPoint) {
  ConnectTo(kLyn);
  tr_SetCalibrationCallback(RecordPoint);
  Calibrated();
  ASSERT_TRUE(Eventually([] { return DeliveredPoints().size() == 1; })) << DeliveredPoints().size();
  CalibrateTo({"ET_PNT 1 960 540", "ET_CHG 1"});
  ASSERT_TRUE(Eventually([] { return DeliveredPoints().size() == 2; }));
  const std::size_t mark = tracker().Mark();
  ASSERT_EQ(tr_AbortCalibration(), RC_SUCCESS);
  EXPECT_EQ(tracker().WaitForCommandsSince(mark, 1), std::vector<std::string>{"ET_BRK"});
  tracker().Send("ET_BRK");
  ASSERT_TRUE(Eventually([] { return DeliveredPoints().size() == 3; }));
  const std::vector<CalibPointStruct> points = DeliveredPoints();
  EXPECT_EQ(points[1].number, 1);
  EXPECT_TRUE(IsNoPoint(points[2]));
  EXPECT_EQ(tr_Validate(), RC_NOT_CALIBRATED);
}

TEST_F(Calibration, CallsBeforeConnectingOrWithoutADevice) {
  EXPECT_EQ(tr_Calibrate(), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_AcceptCalibrationPoint(), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_AbortCalibration(), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_Validate(), RC_NOT_CONNECTED);
  AccuracyResultStruct accuracy{1, 2, 3, 4};
  EXPECT_EQ(tr_GetAccuracy(&accuracy, 0), RC_NOT_CONNECTED);
  EXPECT_EQ(accuracy.deviationLeftX, -1.0);
  EXPECT_EQ(tr_GetAccuracy(nullptr, 0), RC_WRONG_PARAMETER);
  CalibPointStruct point;
  EXPECT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_SaveCalibration("a"), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_LoadCalibration("a"), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_ChangeCalibrationPoint(1, 1, 1), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_ResetCalibrationPoints(), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_GetCalibrationPoint(1, &point), RC_NOT_CONNECTED);

  ConnectTo("Custom", kCurrentVersion, "ET_STR");
  EXPECT_EQ(tr_Calibrate(), RC_WRONG_DEVICE);
}

// --- Validation ----------------------------------------------------------------

class Validation : public Calibration {
 protected:
  // The default 2 x 2 grid on 1280 x 1024 and what the server answers for
  // each point: gaze and deviation of the left, then of the right eye.
  void AnswerDefaultGrid() {
    tracker().Answer("ET_VLX 320 256", {"ET_VLX 321 257 1.0 2.0 322 258 5.0 6.0"});
    tracker().Answer("ET_VLX 960 256", {"ET_VLX 961 257 3.0 4.0 962 258 7.0 8.0"});
    tracker().Answer("ET_VLX 320 768", {"ET_VLX 321 769 1.0 2.0 322 770 5.0 6.0"});
    tracker().Answer("ET_VLX 960 768", {"ET_VLX 961 769 3.0 4.0 962 770 7.0 8.0"});
  }
  // The same with every deviation `shift` degrees larger: means 2, 3, 6
  // and 7 plus the shift.
  void AnswerShiftedGrid(int shift) {
    const auto reply = [shift](const char* gazeLeft, int left, const char* gazeRight, int right) {
      return "ET_VLX " + std::string(gazeLeft) + " " + std::to_string(left + shift) + " " +
             std::to_string(left + 1 + shift) + " " + gazeRight + " " +
             std::to_string(right + shift) + " " + std::to_string(right + 1 + shift);
    };
    tracker().Answer("ET_VLX 320 256", {reply("321 257", 1, "322 258", 5)});
    tracker().Answer("ET_VLX 960 256", {reply("961 257", 3, "962 258", 7)});
    tracker().Answer("ET_VLX 320 768", {reply("321 769", 1, "322 770", 5)});
    tracker().Answer("ET_VLX 960 768", {reply("961 769", 3, "962 770", 7)});
  }

  // The grid is built by the set-up on the calibration area of that moment.
  void SetUpOn1280x1024() {
    ASSERT_EQ(tr_SetResolution(1280, 1024), RC_SUCCESS);
    CalibrationSetupStruct setup = SetupOf(5, 0);
    ASSERT_EQ(tr_SetupCalibration(&setup), RC_SUCCESS);
  }

  void ConnectCalibrated(const char* device = kLyn) {
    ConnectTo(device);
    SetUpOn1280x1024();
    Calibrated();
  }

  // Validates and waits (bounded) for the accuracy.
  int ValidateAndGet(AccuracyResultStruct& accuracy) {
    if (int result = tr_Validate(); result != RC_SUCCESS) return result;
    int result = RC_NOT_VALIDATED;
    Eventually([&] { return (result = tr_GetAccuracy(&accuracy, 0)) != RC_NOT_VALIDATED; });
    return result;
  }
};

TEST_F(Validation, AccuracyBeforeAnyValidation) {
  ConnectCalibrated();
  AccuracyResultStruct accuracy{1, 2, 3, 4};
  EXPECT_EQ(tr_GetAccuracy(&accuracy, 0), RC_NOT_VALIDATED);
  for (double value : {accuracy.deviationLeftX, accuracy.deviationLeftY, accuracy.deviationRightX,
                       accuracy.deviationRightY}) {
    EXPECT_EQ(value, -1.0);
  }
}

TEST_F(Validation, WalksTheGridAndAveragesAndTwoRunsGiveTheSameMeans) {
  ConnectCalibrated();
  AnswerDefaultGrid();
  tr_SetCalibrationCallback(RecordPoint);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    AccuracyResultStruct accuracy{};
    const std::size_t mark = tracker().Mark();
    ASSERT_EQ(ValidateAndGet(accuracy), RC_SUCCESS);
    EXPECT_DOUBLE_EQ(accuracy.deviationLeftX, 2.0);
    EXPECT_DOUBLE_EQ(accuracy.deviationLeftY, 3.0);
    EXPECT_DOUBLE_EQ(accuracy.deviationRightX, 6.0);
    EXPECT_DOUBLE_EQ(accuracy.deviationRightY, 7.0);
    std::vector<std::string> sent;
    for (const std::string& c : tracker().CommandsSince(mark))
      if (c.starts_with("ET_VLX")) sent.push_back(c);
    EXPECT_EQ(sent, (std::vector<std::string>{"ET_VLX 320 256", "ET_VLX 960 256", "ET_VLX 320 768",
                                              "ET_VLX 960 768"}));
    EXPECT_EQ(tr_GetAccuracy(&accuracy, 2), RC_WRONG_PARAMETER);
  }
  ASSERT_TRUE(Eventually([] {
    const auto points = DeliveredPoints();
    return !points.empty() && IsNoPoint(points.back());
  }));
  for (const CalibPointStruct& point : DeliveredPoints()) {
    EXPECT_TRUE(IsNoPoint(point) || (point.number >= 1 && point.number <= 4));
  }
}

// A validation started as soon as the one before has ended (its accuracy
// can be read) walks its whole grid and reports its own means: the end of
// the run before is over by then and cannot stop the new one half-way.
TEST_F(Validation, ARunStartedAsSoonAsTheOneBeforeEndedWalksItsWholeGrid) {
  // The validation's debug lines, written to a file, make the end of a run
  // take longer; the test looks at the accuracy without pausing, so that it
  // starts the next run at once.
  TempDir logs;
  ASSERT_EQ(tr_SetLogger(1, logs.File("library.log").c_str()), RC_SUCCESS);
  ASSERT_EQ(tr_Log("ENABLE API DEBUGGING: DEBUG_VALIDATION"), RC_SUCCESS);
  ConnectCalibrated();
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE(run);
    // Each run's answers differ from those of the run before.
    const int shift = run % 2 == 0 ? 0 : 10;
    AnswerShiftedGrid(shift);
    const std::size_t mark = tracker().Mark();
    AccuracyResultStruct accuracy{};
    ASSERT_EQ(tr_Validate(), RC_SUCCESS);
    int result = RC_NOT_VALIDATED;
    Eventually([&] { return (result = tr_GetAccuracy(&accuracy, 0)) != RC_NOT_VALIDATED; }, 10s,
               0ms);
    ASSERT_EQ(result, RC_SUCCESS);
    std::size_t sent = 0;
    for (const std::string& c : tracker().CommandsSince(mark)) sent += c.starts_with("ET_VLX");
    ASSERT_EQ(sent, 4u);
    ASSERT_DOUBLE_EQ(accuracy.deviationLeftX, 2.0 + shift);
    ASSERT_DOUBLE_EQ(accuracy.deviationRightY, 7.0 + shift);
  }
}

TEST_F(Validation, LeftEyeOnlyLeavesTheRightEyeUnmeasured) {
  tracker_ = std::make_unique<ScriptedTracker>(kLyn, kCurrentVersion);
  tracker().Answer("ET_BIN", {"ET_BIN MONOCULAR LEFT"});
  tracker().Answer("ET_CAL 5", {"ET_CAL"});
  ASSERT_EQ(tracker().Connect(), RC_SUCCESS);
  SetUpOn1280x1024();
  Calibrated();
  for (const char* point : {"320 256", "960 256", "320 768", "960 768"}) {
    tracker().Answer(std::string("ET_VLX ") + point, {"ET_VLX 321 257 1.5 2.5"});
  }
  AccuracyResultStruct accuracy{};
  ASSERT_EQ(ValidateAndGet(accuracy), RC_SUCCESS) << "not all four are -1.0";
  EXPECT_DOUBLE_EQ(accuracy.deviationLeftX, 1.5);
  EXPECT_DOUBLE_EQ(accuracy.deviationLeftY, 2.5);
  EXPECT_EQ(accuracy.deviationRightX, -1.0);
  EXPECT_EQ(accuracy.deviationRightY, -1.0);
}

TEST_F(Validation, ShortReplyIsIgnoredAndTheSamePointStaysDue) {
  ConnectCalibrated();
  tracker().Answer("ET_VLX 320 256", {"ET_VLX 1 2"});
  ASSERT_EQ(tr_Validate(), RC_SUCCESS);
  std::this_thread::sleep_for(200ms);
  CalibPointStruct point{};
  ASSERT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_SUCCESS);
  EXPECT_EQ(point.number, 1);
  EXPECT_EQ(point.positionX, 320);
  EXPECT_EQ(point.positionY, 256);
}

TEST_F(Validation, AWaitingValidationEndsWithTheConnectionAndWithANewValidation) {
  ConnectCalibrated();
  // The server never answers the first point.
  std::size_t mark = tracker().Mark();
  ASSERT_EQ(tr_Validate(), RC_SUCCESS);
  CalibPointStruct point{};
  ASSERT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_SUCCESS);

  // A new validation starts again at point 1.
  mark = tracker().MarkAfter(mark, "ET_VLX");
  ASSERT_EQ(tr_Validate(), RC_SUCCESS);
  EXPECT_EQ(tracker().WaitForCommandsSince(mark, 2),
            (std::vector<std::string>{"ET_CSZ 1280 1024", "ET_VLX 320 256"}));

  // A disconnect ends it: after the next connect nothing runs, and a late
  // reply starts nothing.
  tr_Disconnect();
  mark = tracker().Mark();
  ASSERT_EQ(tracker().Connect(), RC_SUCCESS);
  EXPECT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_NO_VALID_DATA);
  mark = tracker().MarkAfter(mark, "ET_FIX");
  tracker().Send("ET_VLX 321 257 1.0 2.0 322 258 5.0 6.0");
  EXPECT_EQ(tracker().WaitForCommandsSince(mark, 0), std::vector<std::string>{});
  EXPECT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_NO_VALID_DATA);
}

// How long the library awaits a validation point's answer before it asks
// again, and how often it asks again.
constexpr int kValidationAnswerWaitMs = 5000;
constexpr int kValidationPointRepeats = 2;

// The ET_VLX commands sent since the mark.
std::vector<std::string> ValidationPointsSent(ScriptedTracker& tracker, std::size_t mark) {
  std::vector<std::string> sent;
  for (const std::string& c : tracker.CommandsSince(mark))
    if (c.starts_with("ET_VLX")) sent.push_back(c);
  return sent;
}

// UDP loses datagrams: a point whose answer does not come is asked again,
// and each point takes one answer, also when the lost first answer was only
// late and comes after the repeat's. Each point's answer differs, so an
// answer taken for the wrong point changes the means.
TEST_F(Validation, APointWithoutAnswerIsAskedAgainAndTakesOneAnswer) {
  struct Case {
    const char* name;
    bool firstAnswerLate;  // else lost
  };
  for (const Case c : {Case{"lost", false}, Case{"late", true}}) {
    SCOPED_TRACE(c.name);
    ConnectCalibrated();
    tracker().Answer("ET_VLX 320 256", {"ET_VLX 321 257 1.0 2.0 322 258 5.0 6.0"});
    // Point 3 is measured slowly: the late answer to point 2 comes meanwhile.
    tracker().AnswerWith("ET_VLX 320 768", [] {
      return ScriptedTracker::Reply{{"ET_VLX 321 769 11.0 12.0 322 770 15.0 16.0"}, 1500ms};
    });
    tracker().Answer("ET_VLX 960 768", {"ET_VLX 961 769 13.0 14.0 962 770 17.0 18.0"});
    std::atomic<int> asked{0};
    tracker().AnswerWith(
        "ET_VLX 960 256", [&, late = c.firstAnswerLate]() -> ScriptedTracker::Reply {
          const std::string answer = "ET_VLX 961 257 3.0 4.0 962 258 7.0 8.0";
          if (asked++ > 0) return {{answer}};
          if (!late) return {};
          return {{answer}, std::chrono::milliseconds(kValidationAnswerWaitMs + 800)};
        });
    const std::size_t mark = tracker().Mark();
    AccuracyResultStruct accuracy{};
    ASSERT_EQ(tr_Validate(), RC_SUCCESS);
    int result = RC_NOT_VALIDATED;
    ASSERT_TRUE(Eventually(
        [&] { return (result = tr_GetAccuracy(&accuracy, 0)) != RC_NOT_VALIDATED; }, 30s));
    ASSERT_EQ(result, RC_SUCCESS);
    EXPECT_DOUBLE_EQ(accuracy.deviationLeftX, 7.0);
    EXPECT_DOUBLE_EQ(accuracy.deviationLeftY, 8.0);
    EXPECT_DOUBLE_EQ(accuracy.deviationRightX, 11.0);
    EXPECT_DOUBLE_EQ(accuracy.deviationRightY, 12.0);
    const std::vector<std::string> sent = ValidationPointsSent(tracker(), mark);
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
              (std::vector<std::string>{"ET_VLX 320 256", "ET_VLX 960 256", "ET_VLX 960 256"}));
    EXPECT_EQ(sent.back(), "ET_VLX 960 768");
    // Point 2's second question was still owed an answer when point 3 was
    // asked: the next answer (the late one, or point 3's own when the first
    // was lost) went to it, so point 3 was asked again at once, and its two
    // answers made one.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ET_VLX 320 768"), 2);
    tr_Disconnect();
  }
}

// A server that never answers: the point is asked a bounded number of
// times, then the validation ends without a result instead of waiting for
// ever.
TEST_F(Validation, AServerThatNeverAnswersEndsTheValidationAfterItsRepeats) {
  ConnectCalibrated();
  tr_SetCalibrationCallback(RecordPoint);
  const std::size_t mark = tracker().Mark();
  ASSERT_EQ(tr_Validate(), RC_SUCCESS);
  CalibPointStruct point{};
  const auto limit = std::chrono::milliseconds(kValidationAnswerWaitMs * 6);
  ASSERT_TRUE(
      Eventually([&] { return tr_GetCurrentCalibrationPoint(&point) == RC_NO_VALID_DATA; }, limit));
  EXPECT_EQ(ValidationPointsSent(tracker(), mark),
            std::vector<std::string>(1 + kValidationPointRepeats, "ET_VLX 320 256"));
  AccuracyResultStruct accuracy{};
  EXPECT_EQ(tr_GetAccuracy(&accuracy, 0), RC_NOT_VALIDATED);
  ASSERT_TRUE(Eventually([] {
    const auto points = DeliveredPoints();
    return !points.empty() && IsNoPoint(points.back());
  }));
}

// tr_AbortCalibration ends a running validation as Esc does: without a
// result, nothing more is asked, and a late answer starts nothing.
TEST_F(Validation, AbortEndsARunningValidation) {
  ConnectCalibrated();
  ASSERT_EQ(tr_Validate(), RC_SUCCESS);
  CalibPointStruct point{};
  ASSERT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_SUCCESS);
  const std::size_t mark = tracker().MarkAfter(0, "ET_VLX");
  EXPECT_EQ(tr_AbortCalibration(), RC_SUCCESS);
  EXPECT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_NO_VALID_DATA);
  tracker().Send("ET_VLX 321 257 1.0 2.0 322 258 5.0 6.0");
  std::this_thread::sleep_for(std::chrono::milliseconds(kValidationAnswerWaitMs + 500));
  EXPECT_EQ(tracker().CommandsSince(mark), std::vector<std::string>{"ET_BRK"})
      << "no repeat, no next point";
  AccuracyResultStruct accuracy{};
  EXPECT_EQ(tr_GetAccuracy(&accuracy, 0), RC_NOT_VALIDATED);
  EXPECT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_NO_VALID_DATA);
}

TEST_F(Validation, ServerReportedResultsReplaceTheEyesTheyCarry) {
  ConnectCalibrated();
  AnswerDefaultGrid();
  AccuracyResultStruct accuracy{};
  ASSERT_EQ(ValidateAndGet(accuracy), RC_SUCCESS);
  tracker().Send("ET_VLS left 1 2 3 0.25 0.5");
  ASSERT_TRUE(Eventually([&] {
    tr_GetAccuracy(&accuracy, 0);
    return accuracy.deviationLeftX == 0.25;
  }));
  EXPECT_DOUBLE_EQ(accuracy.deviationLeftY, 0.5);
  EXPECT_DOUBLE_EQ(accuracy.deviationRightX, 6.0) << "the right eye keeps its value";
  tracker().Send("ET_VLS left_right 1 2 3 0.1 0.2 1 2 3 0.3 0.4");
  ASSERT_TRUE(Eventually([&] {
    tr_GetAccuracy(&accuracy, 0);
    return accuracy.deviationRightY == 0.4;
  }));
  EXPECT_DOUBLE_EQ(accuracy.deviationLeftX, 0.1);
}

TEST_F(Validation, GridChoicesAndTheReturnToTheDefaultGrid) {
  ConnectCalibrated();
  struct Case {
    const char* command;
    const char* firstPoint;
  };
  const Case cases[] = {
      {"ENABLE API FUNCTIONALITY: CUSTOM_VALIDATION 3x3x5", "ET_VLX 64 51"},
      {"DISABLE API FUNCTIONALITY: CUSTOM_VALIDATION", "ET_VLX 64 51"},
      {"DISABLE API FUNCTIONALITY: CUSTOM_VALIDATION 3x3x5", "ET_VLX 320 256"},
      {"ENABLE API FUNCTIONALITY: CUSTOM_VALIDATION 4x4x2", "ET_VLX 25 20"},
      {"DISABLE API FUNCTIONALITY: 4x4x2", "ET_VLX 320 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(tr_Log(c.command), RC_SUCCESS);
    CalibrationSetupStruct setup = SetupOf(5, 0);
    ASSERT_EQ(tr_SetupCalibration(&setup), RC_SUCCESS);
    const std::size_t mark = tracker().Mark();
    ASSERT_EQ(tr_Validate(), RC_SUCCESS);
    std::string firstPoint;
    ASSERT_TRUE(Eventually([&] {
      for (const std::string& command : tracker().CommandsSince(mark))
        if (command.starts_with("ET_VLX")) firstPoint = command;
      return !firstPoint.empty();
    }));
    EXPECT_EQ(firstPoint, c.firstPoint);
  }
}

// --- Points and stored calibrations ----------------------------------------------

TEST_F(Calibration, StoredCalibrationNames) {
  ConnectTo(kLyn);
  EXPECT_EQ(tr_SaveCalibration("abc"), RC_NOT_CALIBRATED);
  Calibrated();
  tracker().Answer("ET_SAC abc.cal", {"ET_SAC"});
  tracker().Answer("ET_SAC a.cal", {"ET_SAC"});
  tracker().Answer("ET_LOC abc.cal", {"ET_LOC"});
  struct NameCase {
    const char* name;
    int expected;
    std::vector<std::string> sent;
  };
  const NameCase cases[] = {
      {"abc", RC_SUCCESS, {"ET_SAC abc.cal"}},
      {"a.cal", RC_SUCCESS, {"ET_SAC a.cal"}},
      {"", RC_WRONG_PARAMETER, {}},
      {"my calibration", RC_WRONG_PARAMETER, {}},
      {"a\tb", RC_WRONG_PARAMETER, {}},
      {"a\nET_BRK", RC_WRONG_PARAMETER, {}},
      {"a\rb", RC_WRONG_PARAMETER, {}},
      {"a\"b", RC_WRONG_PARAMETER, {}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t mark = tracker().Mark();
    EXPECT_EQ(tr_SaveCalibration(c.name), c.expected);
    EXPECT_EQ(tracker().WaitForCommandsSince(mark, c.sent.size()), c.sent);
  }
  EXPECT_EQ(tr_SaveCalibration(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_LoadCalibration(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_LoadCalibration("a b"), RC_WRONG_PARAMETER);

  // A load makes the tracker calibrated again after an abort.
  CalibrateTo({"ET_BRK"});
  ASSERT_TRUE(Eventually([] { return tr_SaveCalibration("abc") == RC_NOT_CALIBRATED; }));
  EXPECT_EQ(tr_LoadCalibration("abc"), RC_SUCCESS);
  EXPECT_EQ(tr_SaveCalibration("abc"), RC_SUCCESS);
}

TEST_F(Calibration, StoredCalibrationsNeedServer230) {
  ConnectTo(kLyn, "2.2.9");
  EXPECT_EQ(tr_LoadCalibration("abc"), RC_SERVER_VERSION_TOO_OLD);
}

TEST_F(Calibration, PointNumbersAndTheLynOemVersionGate) {
  ConnectTo("LYN OEM", "2.9.3");
  CalibPointStruct point{};
  EXPECT_EQ(tr_ChangeCalibrationPoint(14, 10, 10), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_ChangeCalibrationPoint(0, 10, 10), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_ChangeCalibrationPoint(1, -1, 10), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_ChangeCalibrationPoint(3, 100, 200), RC_SERVER_VERSION_TOO_OLD);
  // The default set-up has 5 points: point 6 is refused without asking.
  const std::size_t mark = tracker().Mark();
  EXPECT_EQ(tr_GetCalibrationPoint(6, &point), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_GetCalibrationPoint(0, &point), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_GetCalibrationPoint(1, nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tracker().WaitForCommandsSince(mark, 0), std::vector<std::string>{});
}

TEST_F(Calibration, PointsOfOtherTrackersMoveWithPointCommands) {
  ConnectTo("Quova");
  tracker().Answer("ET_PNT 3 100 200", {"ET_PNT 3 100 200"});
  std::size_t mark = tracker().Mark();
  EXPECT_EQ(tr_ChangeCalibrationPoint(3, 100, 200), RC_SUCCESS);
  EXPECT_EQ(tr_ResetCalibrationPoints(), RC_SUCCESS);
  EXPECT_EQ(tracker().WaitForCommandsSince(mark, 2),
            (std::vector<std::string>{"ET_PNT 3 100 200", "ET_DEF"}));
}

}  // namespace
}  // namespace tiravo::test
