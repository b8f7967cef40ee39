// The trigger port under Wine: with the I/O port access library missing (as
// on most computers) the define and the test call report it and the log says
// why; with no port device named on purpose ("none") the port functions and
// the AOI tests give the results they give with a port; with a stand-in
// library at its ordinals, the bytes reach the data register's address.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "aoi_definitions.h"
#include "eventually.h"
#include "log_file.h"
#include "native_simulator.h"

namespace tiravo::test {
namespace {

using std::chrono::seconds;

constexpr const char* kMissingLibraryLine = "Trigger port device inpout32.dll not usable: ";

std::string BesideThisProgram(const char* name) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string folder(self);
  folder.resize(folder.find_last_of('\\'));
  return folder + "\\" + name;
}

// The C run time's environment, which the library reads.
void SetPortDevice(const std::string& device) { _putenv_s("TIRAVO_PORT_DEVICE", device.c_str()); }

// The port functions as the trigger port test without a connection calls
// them: the same results with the port library or with none named.
void DefineTestAndReleaseThePort() {
  EXPECT_EQ(tr_DefineAOIPort(-1), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_DefineAOIPort(65536), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_DefineAOIPort(0), RC_PORT_NOT_OPENED);
  EXPECT_EQ(tr_ReleaseAOIPort(), RC_SUCCESS) << "nothing defined: nothing written";
  EXPECT_EQ(tr_TestTTL(256), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_TestTTL(255), RC_SUCCESS);
  EXPECT_EQ(tr_DefineAOIPort(0x278), RC_SUCCESS);
  EXPECT_EQ(tr_TestTTL(9), RC_SUCCESS);
  EXPECT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 0, 10, 0, 10, 1}), RC_SUCCESS);
  EXPECT_EQ(tr_ReleaseAOIPort(), RC_SUCCESS);
  EXPECT_EQ(tr_ClearAOI(), RC_NO_VALID_DATA) << "the release deleted the AOIs";
}

class WindowsTriggerPort : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tr_SetLogger(1, logFile_.c_str()), RC_SUCCESS); }
  void TearDown() override {
    tr_SetLogger(0, logFile_.c_str());
    _putenv_s("TIRAVO_PORT_DEVICE", "");
  }
  int LinesStartingWith(const std::string& start) const {
    int lines = 0;
    for (const std::string& text : ReadLogTexts(logFile_)) lines += text.starts_with(start);
    return lines;
  }

  SharedTempDir dir_;
  std::string logFile_ = dir_.windowsPath() + "\\port.log";
};

TEST_F(WindowsTriggerPort, WithoutThePortLibraryTheDefineAndTheTestCallReportIt) {
  SetPortDevice("");  // the default, inpout32.dll, which the prefix does not have
  EXPECT_EQ(tr_DefineAOIPort(kLpt1), RC_PORT_NOT_OPENED);
  EXPECT_EQ(tr_TestTTL(255), RC_PORT_NOT_OPENED);
  EXPECT_EQ(LinesStartingWith(kMissingLibraryLine), 2) << "each call says why";
  ASSERT_EQ(DefineAoi({"A", 0, 10, 0, 10, 1}), RC_SUCCESS);
  EXPECT_EQ(tr_ReleaseAOIPort(), RC_SUCCESS);
  EXPECT_EQ(tr_ClearAOI(), RC_SUCCESS) << "no port was defined: the AOI stayed";
}

TEST_F(WindowsTriggerPort, NoPortDeviceNamedRunsThePortFunctionsWithoutALibrary) {
  SetPortDevice("none");
  DefineTestAndReleaseThePort();
  EXPECT_EQ(LinesStartingWith("Trigger port device"), 0) << "no error: nothing was tried";
  EXPECT_EQ(GetModuleHandleA("inpout32.dll"), nullptr);
}

TEST_F(WindowsTriggerPort, ThePortLibrarysWriteGetsEachByteAtTheDataRegister) {
  const std::string library = BesideThisProgram("tiravo_test_port.dll");
  SetPortDevice(library);
  DefineTestAndReleaseThePort();
  EXPECT_EQ(LinesStartingWith("Trigger port device"), 0) << "the library loaded";

  // The writes the stand-in got, at its ordinal 2; the library had it loaded.
  const HMODULE module = GetModuleHandleA("tiravo_test_port.dll");
  ASSERT_NE(module, nullptr);
  using Recorded = int (*)(int*, int*, int);
  const auto recorded = reinterpret_cast<Recorded>(
      reinterpret_cast<void*>(GetProcAddress(module, "RecordedPortWrites")));
  ASSERT_NE(recorded, nullptr);
  int addresses[16] = {};
  int values[16] = {};
  ASSERT_EQ(recorded(addresses, values, 16), 3);
  const std::vector<std::pair<int, int>> writes = {
      {addresses[0], values[0]}, {addresses[1], values[1]}, {addresses[2], values[2]}};
  const std::vector<std::pair<int, int>> expected = {
      {kLpt1, 255}, {0x278, 9}, {kLpt1, 0}};  // no port defined yet, LPT2, released
  EXPECT_EQ(writes, expected);
}

class WindowsAoi : public NativeSimulatorTest {};

TEST_F(WindowsAoi, SamplesSetTheAoisBitsWithNoPortDeviceNamed) {
  SetPortDevice("none");
  StartSimulator({"--rate", "250"});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  // Everywhere the gaze can be, for either eye.
  ASSERT_EQ(DefineAoi({"L", -100000, 100000, -100000, 100000, 4, 'l'}), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"R", -100000, 100000, -100000, 100000, 1, 'r'}), RC_SUCCESS);
  int value = -1;
  EXPECT_TRUE(Eventually([&] { return tr_GetAOIOutputValue(&value) == RC_SUCCESS && value == 5; },
                         seconds(5)))
      << "last value " << value;
  EXPECT_EQ(tr_ReleaseAOIPort(), RC_SUCCESS);
  ASSERT_EQ(tr_GetAOIOutputValue(&value), RC_SUCCESS);
  EXPECT_EQ(value, 0);
  _putenv_s("TIRAVO_PORT_DEVICE", "");
}

}  // namespace
}  // namespace tiravo::test
