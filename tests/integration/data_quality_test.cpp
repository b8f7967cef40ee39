// Live data quality: precision against a simulator with a known noise level,
// loss against closed eyes, and exact counts against a scripted peer whose
// samples have gaps and a closed eye.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "gaze_fixture.h"

namespace tiravo::test {
namespace {

using Clock = std::chrono::steady_clock;

DataQualityStruct NewRecord() {
  DataQualityStruct record{};
  record.size = sizeof record;
  return record;
}

class DataQuality : public SimulatorTest {
 protected:
  void TearDown() override {
    SimulatorTest::TearDown();
    tr_SetDataQualityWindow(1000);
    tr_SetViewingGeometry(0.0, 0.0, 0.0);
  }

  // A simulator whose person looks along `path` with noise of `sigma`
  // pixels on every value, and no other error.
  void ConnectLooking(std::vector<sim::ScriptedFixation> path, double sigma) {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.gazeError = sim::GazeError::none();
    config.gazeNoisePixels = sigma;
    StartSimulator(config);
    simulator().setGazePath(std::move(path));
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  // Waits until the window holds at least `samples` samples.
  static DataQualityStruct QualityOnceFilled(int samples) {
    DataQualityStruct quality = NewRecord();
    EXPECT_TRUE(Eventually(
        [&] { return tr_GetDataQuality(&quality) == RC_SUCCESS && quality.samples >= samples; },
        6s));
    return quality;
  }
};

TEST_F(DataQuality, PrecisionMatchesTheSimulatorsNoiseInPixelsAndDegrees) {
  // A still gaze with noise of sigma per value: the RMS of the
  // sample-to-sample distances is 2 sigma, their standard deviation sqrt(2) sigma.
  constexpr double kSigma = 1.5;
  ASSERT_EQ(tr_SetDataQualityWindow(2000), RC_SUCCESS);
  // The simulator's screen: 0.277 mm pixels, 600 mm away.
  ASSERT_EQ(tr_SetViewingGeometry(1920 * 0.277, 1080 * 0.277, 600.0), RC_SUCCESS);
  ConnectLooking({{std::chrono::seconds(60), 960.0, 540.0}}, kSigma);

  const DataQualityStruct quality = QualityOnceFilled(900);
  EXPECT_EQ(quality.windowMilliseconds, 2000);
  const double degreesPerPixel = std::atan(0.277 / 600.0) * 180.0 / std::numbers::pi;
  for (const EyeQualityStruct& eye : {quality.leftEye, quality.rightEye}) {
    EXPECT_NEAR(eye.precisionRms, 2.0 * kSigma, 0.1 * 2.0 * kSigma);
    EXPECT_NEAR(eye.precisionSd, std::sqrt(2.0) * kSigma, 0.1 * std::sqrt(2.0) * kSigma);
    EXPECT_NEAR(eye.precisionRmsDegrees, eye.precisionRms * degreesPerPixel, 1e-3);
    EXPECT_NEAR(eye.precisionSdDegrees, eye.precisionSd * degreesPerPixel, 1e-3);
    EXPECT_LT(eye.lossPercent, 1.0);
    EXPECT_EQ(eye.accuracyX, -1.0);  // not validated
    EXPECT_GE(eye.validSamples, 900);
  }
}

TEST_F(DataQuality, LossMatchesTheShareOfClosedEyes) {
  // Eyes closed a quarter of the time: 75 ms open, 25 ms closed.
  std::vector<sim::ScriptedFixation> path;
  for (int cycle = 0; cycle < 100; ++cycle) {
    path.push_back({std::chrono::milliseconds(75), 700.0, 400.0, true});
    path.push_back({std::chrono::milliseconds(25), 700.0, 400.0, false});
  }
  ASSERT_EQ(tr_SetDataQualityWindow(2000), RC_SUCCESS);
  ConnectLooking(std::move(path), 1.0);

  const DataQualityStruct quality = QualityOnceFilled(900);
  EXPECT_NEAR(quality.leftEye.lossPercent, 25.0, 3.0);
  EXPECT_NEAR(quality.rightEye.lossPercent, 25.0, 3.0);
  // Only the open stretches count for the precision.
  EXPECT_NEAR(quality.leftEye.precisionRms, 2.0, 0.2);
  // Without viewing geometry there are no degrees.
  EXPECT_EQ(quality.leftEye.precisionRmsDegrees, -1.0);
}

TEST_F(DataQuality, RefusesWrongSettingsAndRecordsAndAnswersOnlyWhenConnected) {
  DataQualityStruct quality = NewRecord();
  EXPECT_EQ(tr_GetDataQuality(&quality), RC_NOT_CONNECTED);
  for (int refused : {0, 99, 60001, -1000}) {
    EXPECT_EQ(tr_SetDataQualityWindow(refused), RC_WRONG_PARAMETER) << refused;
  }
  EXPECT_EQ(tr_SetDataQualityWindow(100), RC_SUCCESS);
  EXPECT_EQ(tr_SetDataQualityWindow(60000), RC_SUCCESS);
  EXPECT_EQ(tr_SetViewingGeometry(500.0, 300.0, 0.0), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetViewingGeometry(-500.0, 300.0, 600.0), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetViewingGeometry(500.0, NAN, 600.0), RC_WRONG_PARAMETER);

  ConnectLooking({{std::chrono::seconds(60), 960.0, 540.0}}, 0.0);
  EXPECT_EQ(tr_GetDataQuality(nullptr), RC_WRONG_PARAMETER);
  DataQualityStruct small = NewRecord();
  small.size = 16;
  small.samples = 77;
  EXPECT_EQ(tr_GetDataQuality(&small), RC_WRONG_PARAMETER);
  EXPECT_EQ(small.samples, 77);
}

class DataQualityOfScriptedSamples : public ScriptedGazePeer {};

// "ET_SPL t b lx rx ly ry ldx rdx ldy rdy" of a Quova tracker.
std::string BinocularSample(std::int64_t time, bool leftOpen, double leftX, double rightY) {
  const std::string left = leftOpen ? std::to_string(leftX) : "0";
  const std::string leftY = leftOpen ? "300" : "0";
  const std::string leftDiameter = leftOpen ? "4" : "0";
  return "ET_SPL " + std::to_string(time) + " b " + left + " 800 " + leftY + " " +
         std::to_string(rightY) + " " + leftDiameter + " 4 " + leftDiameter + " 4";
}

TEST_F(DataQualityOfScriptedSamples, CountsGapsAndClosedEyesAndStepsOnlyBetweenNeighbours) {
  ConnectScripted();  // 500 Hz: a sample every 2 ms
  // 100 slots of 2 ms from 10 s on (two fiftieths of the default window);
  // every tenth slot is missing, the left eye is closed in five others.
  constexpr std::int64_t kStart = 10'000'000;
  for (int slot = 0; slot < 100; ++slot) {
    if (slot % 10 == 5) continue;
    const bool leftOpen = slot % 20 != 3;
    // Each eye moves back and forth: 3 pixels left, 4 pixels right.
    Send(BinocularSample(kStart + 2000 * slot, leftOpen, 500.0 + 3.0 * (slot % 2),
                         400.0 + 4.0 * (slot % 2)));
  }
  // A sample of the next stretch closes the last one of the 100 slots.
  ASSERT_TRUE(SendAndWaitUntilHandled(BinocularSample(kStart + 2000 * 100, true, 500.0, 400.0)));

  DataQualityStruct quality = NewRecord();
  ASSERT_EQ(tr_GetDataQuality(&quality), RC_SUCCESS);
  EXPECT_EQ(quality.samples, 90);
  EXPECT_EQ(quality.missingSamples, 10);
  EXPECT_DOUBLE_EQ(quality.leftEye.lossPercent, 15.0);
  EXPECT_DOUBLE_EQ(quality.rightEye.lossPercent, 10.0);
  EXPECT_EQ(quality.leftEye.validSamples, 85);
  EXPECT_EQ(quality.rightEye.validSamples, 90);
  // Every step between neighbours is the whole back-and-forth.
  EXPECT_DOUBLE_EQ(quality.leftEye.precisionRms, 3.0);
  EXPECT_DOUBLE_EQ(quality.rightEye.precisionRms, 4.0);
  EXPECT_NEAR(quality.rightEye.precisionSd, 2.0, 0.05);
}

}  // namespace
}  // namespace tiravo::test
