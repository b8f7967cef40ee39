// The DLL under Wine against a native simulator: a recording saved on the
// server, and a calibration and validation without the library's windows.
#include <windows.h>

#include <chrono>
#include <thread>

#include "TiravoAPI.h"
#include "calibration_setup.h"
#include "eventually.h"
#include "native_simulator.h"

namespace tiravo::test {
namespace {

class WindowsSession : public NativeSimulatorTest {};

TEST_F(WindowsSession, RecordingIsSavedIntoTheServersDataFolder) {
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_EQ(tr_StartRecording(), RC_SUCCESS);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(tr_StopRecording(), RC_SUCCESS);
  ASSERT_EQ(tr_SaveData("wine-run.trd", "from Wine", "tester", 0), RC_SUCCESS);
  const std::string file = dataDir().windowsPath() + "\\wine-run.trd";
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data)) << file;
  EXPECT_GT(data.nFileSizeLow, 1000u);
}

TEST_F(WindowsSession, CalibratesAndValidatesWithoutVisualisation) {
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  // Fast pace, points accepted by the server: about half a second a point.
  CalibrationSetupStruct setup = CalibrationSetupOf(5, 0, 1, 1);
  ASSERT_EQ(tr_SetupCalibration(&setup), RC_SUCCESS);
  // Without the target window both return once the server has begun; the
  // accuracy query tells when each has ended.
  AccuracyResultStruct accuracy{};
  const auto accuracyOnceNot = [&](int pending) {
    int result = pending;
    Eventually([&] { return (result = tr_GetAccuracy(&accuracy, 0)) != pending; },
               std::chrono::seconds(30), std::chrono::milliseconds(5));
    return result;
  };
  ASSERT_EQ(tr_Calibrate(), RC_SUCCESS);
  ASSERT_EQ(accuracyOnceNot(RC_NOT_CALIBRATED), RC_NOT_VALIDATED);
  ASSERT_EQ(tr_Validate(), RC_SUCCESS);
  ASSERT_EQ(accuracyOnceNot(RC_NOT_VALIDATED), RC_SUCCESS);
  // A fresh calibration leaves well under two degrees.
  for (double deviation : {accuracy.deviationLeftX, accuracy.deviationLeftY,
                           accuracy.deviationRightX, accuracy.deviationRightY}) {
    EXPECT_GE(deviation, 0.0);
    EXPECT_LT(deviation, 2.0);
  }
}

}  // namespace
}  // namespace tiravo::test
