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
  AccuracyResultStruct accuracy{};
  CalibrateAndValidateWithoutTargetWindow(accuracy);
  if (HasFatalFailure()) return;
  // A fresh calibration leaves well under two degrees.
  for (double deviation : {accuracy.deviationLeftX, accuracy.deviationLeftY,
                           accuracy.deviationRightX, accuracy.deviationRightY}) {
    EXPECT_GE(deviation, 0.0);
    EXPECT_LT(deviation, 2.0);
  }
}

}  // namespace
}  // namespace tiravo::test
