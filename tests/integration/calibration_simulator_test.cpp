// Calibration and validation end to end: the library through its public
// API against the simulator, whose gaze carries a systematic error until a
// calibration fits it away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "calibration_setup.h"
#include "eventually.h"
#include "simulator_fixture.h"
#include "temp_dir.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// What the calibration callback was given, in order.
std::mutex pointsMutex;
std::condition_variable pointArrived;
std::vector<CalibPointStruct> delivered;

void TR_API RecordPoint(CalibPointStruct point) {
  std::lock_guard guard(pointsMutex);
  delivered.push_back(point);
  pointArrived.notify_all();
}

bool IsEnd(const CalibPointStruct& point) {
  return point.number == -1 && point.positionX == -1 && point.positionY == -1;
}

// Waits (bounded) until the callback has been given `count` points in all;
// the points then, whatever came.
std::vector<CalibPointStruct> WaitForPoints(std::size_t count, std::chrono::seconds limit = 30s) {
  std::unique_lock guard(pointsMutex);
  pointArrived.wait_for(guard, limit, [&] { return delivered.size() >= count; });
  return delivered;
}

// Waits (bounded) until the callback has been given the end of a run; the
// points then. The callback reports the point that is current when it
// runs, so points that follow each other faster than that are not all seen.
std::vector<CalibPointStruct> WaitForEnd(std::chrono::seconds limit = 30s) {
  std::unique_lock guard(pointsMutex);
  pointArrived.wait_for(guard, limit,
                        [&] { return std::any_of(delivered.begin(), delivered.end(), IsEnd); });
  return delivered;
}

// Waits (bounded) until the callback has reported the end of a run that
// showed points: an end that follows a point. The end of a 0-point run just
// before, which its callback may report late, does not count.
std::vector<CalibPointStruct> WaitForEndAfterAPoint(std::chrono::seconds limit = 30s) {
  std::unique_lock guard(pointsMutex);
  pointArrived.wait_for(guard, limit, [&] {
    const auto point = std::find_if(delivered.begin(), delivered.end(),
                                    [](const CalibPointStruct& p) { return !IsEnd(p); });
    return std::any_of(point, delivered.end(), IsEnd);
  });
  return delivered;
}

std::vector<CalibPointStruct> TakePoints() {
  std::lock_guard guard(pointsMutex);
  return std::exchange(delivered, {});
}

double MeanDeviation(const AccuracyResultStruct& a) {
  return (a.deviationLeftX + a.deviationLeftY + a.deviationRightX + a.deviationRightY) / 4;
}

class CalibrationAgainstSimulator : public SimulatorTest {
 protected:
  void SetUp() override {
    setenv("TIRAVO_DISPLAY", "headless", 1);
    TakePoints();
  }

  void ConnectTo(bool scripted) {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.dataDirectory = data_.path();
    config.scriptedCalibration = scripted;
    StartSimulator(config);
    ASSERT_EQ(Connect(), RC_SUCCESS);
    tr_SetCalibrationCallback(RecordPoint);
  }

  // Set up after connecting, so that the validation grid lies on the
  // server's calibration area. Fast pace, targets not drawn.
  static void SetUp(int method, int autoAccept) {
    CalibrationSetupStruct setup = CalibrationSetupOf(method, 0, autoAccept, 1);
    ASSERT_EQ(tr_SetupCalibration(&setup), RC_SUCCESS);
  }

  // A calibration whose points the test accepts one by one, as each becomes
  // current; the points the callback got, the end included.
  static std::vector<CalibPointStruct> CalibrateAcceptingEachPoint(int method) {
    SetUp(method, 0);
    TakePoints();
    EXPECT_EQ(tr_Calibrate(), RC_SUCCESS);
    for (int point = 1; point <= method; ++point) {
      const auto points = WaitForPoints(point);
      if (points.size() < static_cast<std::size_t>(point)) break;
      EXPECT_EQ(tr_AcceptCalibrationPoint(), RC_SUCCESS);
    }
    const auto points = WaitForEnd();
    AccuracyResultStruct accuracy{};
    EXPECT_NE(tr_GetAccuracy(&accuracy, 0), RC_NOT_CALIBRATED)
        << "the end of a calibration is reported once the tracker is calibrated";
    return points;
  }

  // Polls tr_GetAccuracy (bounded) while it gives `pending`; its last result.
  static int AccuracyOnceNot(int pending, AccuracyResultStruct& accuracy) {
    int result = pending;
    Eventually([&] { return (result = tr_GetAccuracy(&accuracy, 0)) != pending; }, 30s, 5ms);
    return result;
  }

  // A validation on the grid of the last set-up; its accuracy once it has
  // ended. (The callback's end marker alone does not tell: a calibration
  // just before may report its own end late.)
  static AccuracyResultStruct Validate() {
    EXPECT_EQ(tr_Validate(), RC_SUCCESS);
    AccuracyResultStruct accuracy{};
    EXPECT_EQ(AccuracyOnceNot(RC_NOT_VALIDATED, accuracy), RC_SUCCESS);
    return accuracy;
  }

  // Without points the callback's end comes with the start, before the
  // server's "ET_FIN" has marked the tracker calibrated; the accuracy query
  // tells when it has.
  static void WaitUntilCalibrated() {
    AccuracyResultStruct accuracy{};
    ASSERT_NE(AccuracyOnceNot(RC_NOT_CALIBRATED, accuracy), RC_NOT_CALIBRATED);
  }

  // A 0-point calibration: the tracker counts as calibrated, and the
  // simulator's gaze carries its full systematic error again.
  static void CalibrateWithoutPoints() {
    SetUp(0, 1);
    TakePoints();
    ASSERT_EQ(tr_Calibrate(), RC_SUCCESS);
    WaitUntilCalibrated();
  }

  TempDir data_;
};

TEST_F(CalibrationAgainstSimulator, FivePointsWithAutoAcceptReportEachPointThenTheEnd) {
  ConnectTo(false);
  SetUp(5, 1);
  ASSERT_EQ(tr_Calibrate(), RC_SUCCESS) << "returns at the server's confirmation";
  const auto points = WaitForPoints(6);
  ASSERT_EQ(points.size(), 6u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(points[i].number, i + 1);
    EXPECT_GE(points[i].positionX, 0);
    EXPECT_GE(points[i].positionY, 0);
  }
  EXPECT_TRUE(IsEnd(points[5]));
}

TEST_F(CalibrationAgainstSimulator, NinePointsAcceptedOneByOne) {
  ConnectTo(true);
  const auto points = CalibrateAcceptingEachPoint(9);
  ASSERT_EQ(points.size(), 10u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(points[i].number, i + 1);
  EXPECT_TRUE(IsEnd(points[9]));
}

TEST_F(CalibrationAgainstSimulator, AbortEndsTheCalibrationUncalibrated) {
  ConnectTo(true);
  SetUp(5, 0);
  ASSERT_EQ(tr_Calibrate(), RC_SUCCESS);
  ASSERT_EQ(WaitForPoints(1).size(), 1u);
  ASSERT_EQ(tr_AbortCalibration(), RC_SUCCESS);
  const auto points = WaitForPoints(2);
  ASSERT_GE(points.size(), 2u);
  EXPECT_TRUE(IsEnd(points.back()));
  EXPECT_EQ(tr_Validate(), RC_NOT_CALIBRATED);
}

// The 3 x 3 grid at 5 % margin on the simulator's 1920 x 1080 area, each
// point sent to the server in turn; the scripted tracker's residual is 0.4
// and 0.3 degrees in x and y for each eye.
TEST_F(CalibrationAgainstSimulator, ValidationOnTheThreeByThreeGrid) {
  tr_Log("ENABLE API FUNCTIONALITY: CUSTOM_VALIDATION 3x3x5");
  ConnectTo(true);
  CalibrateAcceptingEachPoint(5);
  simulator().clearReceived();
  const AccuracyResultStruct accuracy = Validate();
  std::vector<std::string> sent;
  for (const std::string& command : CommandsReceived()) {
    if (command.starts_with("ET_VLX")) sent.push_back(command);
  }
  std::vector<std::string> grid;
  for (int y : {54, 540, 1026}) {
    for (int x : {96, 960, 1824})
      grid.push_back("ET_VLX " + std::to_string(x) + " " + std::to_string(y));
  }
  EXPECT_EQ(sent, grid);
  EXPECT_NEAR(accuracy.deviationLeftX, 0.4, 0.01);
  EXPECT_NEAR(accuracy.deviationLeftY, 0.3, 0.01);
  EXPECT_NEAR(accuracy.deviationRightX, 0.4, 0.01);
  EXPECT_NEAR(accuracy.deviationRightY, 0.3, 0.01);
  tr_Log("DISABLE API FUNCTIONALITY: CUSTOM_VALIDATION 3x3x5");
}

// The simulated person and error model: validated without a fitted
// calibration the tracker is about two degrees off; after a 5-point
// calibration with auto accept a few tenths.
TEST_F(CalibrationAgainstSimulator, CalibrationMakesTheAccuracySeveralTimesBetter) {
  ConnectTo(false);
  CalibrateWithoutPoints();
  const double before = MeanDeviation(Validate());
  SetUp(5, 1);
  TakePoints();
  ASSERT_EQ(tr_Calibrate(), RC_SUCCESS);
  // Calibrated once the server has finished, and the callback reports the
  // end. The callback alone does not tell: it gets the validation's points
  // too, and the end of the validation before may come after this run's
  // first point on a busy machine.
  WaitUntilCalibrated();
  ASSERT_TRUE(IsEnd(WaitForEndAfterAPoint().back()));
  const double after = MeanDeviation(Validate());
  EXPECT_GT(before, 1.0);
  EXPECT_LT(after, before / 3) << "before " << before << ", after " << after;
}

TEST_F(CalibrationAgainstSimulator, LoadedCalibrationGivesTheSavedAccuracyAgain) {
  ConnectTo(true);
  CalibrateAcceptingEachPoint(5);
  const AccuracyResultStruct good = Validate();
  ASSERT_EQ(tr_SaveCalibration("good"), RC_SUCCESS);
  CalibrateWithoutPoints();
  const AccuracyResultStruct bad = Validate();
  EXPECT_GT(MeanDeviation(bad), 3 * MeanDeviation(good));
  ASSERT_EQ(tr_LoadCalibration("good.cal"), RC_SUCCESS);
  const AccuracyResultStruct loaded = Validate();
  EXPECT_DOUBLE_EQ(loaded.deviationLeftX, good.deviationLeftX);
  EXPECT_DOUBLE_EQ(loaded.deviationLeftY, good.deviationLeftY);
  EXPECT_DOUBLE_EQ(loaded.deviationRightX, good.deviationRightX);
  EXPECT_DOUBLE_EQ(loaded.deviationRightY, good.deviationRightY);
}

}  // namespace
}  // namespace tiravo::test
