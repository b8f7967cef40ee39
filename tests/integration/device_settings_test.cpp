// Device settings through the public API, against the simulator.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "recording_fixture.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
using sim::DeviceKind;

struct SettingCase {
  const char* name;
  std::function<int()> call;
  int expected;
  std::vector<std::string> sent;  // everything the call sends
};

class DeviceSettingsThreads : public RecordingSimulatorTest {
 protected:
  void Run(const std::vector<SettingCase>& cases) {
    for (const SettingCase& c : cases) {
      SCOPED_TRACE(c.name);
      const std::size_t mark = Mark();
      EXPECT_EQ(c.call(), c.expected);
      ExpectCommandsSince(mark, c.sent);
    }
  }
};

TEST_F(DeviceSettingsThreads, FrameRateAndPrecisionBelongToOemTrackers) {
  ConnectTo(DeviceKind::LynOem);
  const std::vector<SettingCase> oem = {
      {"rate 29", [] { return tr_SetFrameRate(29); }, RC_WRONG_PARAMETER, {}},
      {"rate 61", [] { return tr_SetFrameRate(61); }, RC_WRONG_PARAMETER, {}},
      {"rate 30", [] { return tr_SetFrameRate(30); }, RC_SUCCESS, {"ET_SRT 30"}},
      {"rate 60", [] { return tr_SetFrameRate(60); }, RC_SUCCESS, {"ET_SRT 60"}},
      {"level 0", [] { return tr_SetPrecisionLevel(0); }, RC_SUCCESS, {"ET_PDI 1"}},
      {"level 1", [] { return tr_SetPrecisionLevel(1); }, RC_SUCCESS, {"ET_PDI 3"}},
      {"level 2", [] { return tr_SetPrecisionLevel(2); }, RC_WRONG_PARAMETER, {}},
      {"level -1", [] { return tr_SetPrecisionLevel(-1); }, RC_WRONG_PARAMETER, {}},
  };
  Run(oem);
  // The frame-rate reply carries the rate now in force.
  TrackerInfoStruct info{};
  ASSERT_EQ(tr_GetSystemInfo(&info), RC_SUCCESS);
  EXPECT_EQ(info.sampleRate, 60);

  Reconnect(DeviceKind::Lyn);
  const std::size_t mark = Mark();
  EXPECT_EQ(tr_SetFrameRate(60), RC_WRONG_DEVICE);
  EXPECT_EQ(tr_SetFrameRate(29), RC_WRONG_DEVICE) << "the device is checked before the rate";
  EXPECT_EQ(tr_SetPrecisionLevel(0), RC_WRONG_DEVICE);
  ExpectCommandsSince(mark, {});
}

struct TrackingParameterCase {
  sim::ServerVersion version;
  int eye;
  int parameter;
  int value;
  int expected;
  std::vector<std::string> sent;
};

TEST_F(DeviceSettingsThreads, TrackingParameterFormsByServerVersion) {
  const sim::ServerVersion current{2, 11, 3};
  const sim::ServerVersion beforeEyeWords{2, 10, 8};
  const TrackingParameterCase cases[] = {
      {current, 0, 3, 100, RC_SUCCESS, {"ET_SFT 0 3 100"}},
      {current, 1, 15, 256, RC_SUCCESS, {"ET_SFT 1 15 256"}},
      {current, 0, 0, 0, RC_SUCCESS, {"ET_SFT 0 0 0"}},
      {current, 2, 3, 0, RC_WRONG_PARAMETER, {}},  // both eyes have no per-eye parameter
      {current, 3, 15, 0, RC_WRONG_PARAMETER, {}},
      {current, 4, 0, 0, RC_WRONG_PARAMETER, {}},
      {current, -1, 0, 0, RC_WRONG_PARAMETER, {}},
      {current, 0, 18, 0, RC_WRONG_PARAMETER, {}},
      {current, 0, -1, 0, RC_WRONG_PARAMETER, {}},
      {current, 0, 0, 257, RC_WRONG_PARAMETER, {}},
      {current, 0, 16, -1, RC_WRONG_PARAMETER, {}},
      {current, 0, 16, 0, RC_SUCCESS, {"ET_BIN MONOCULAR LEFT"}},
      {current, 1, 16, 77, RC_SUCCESS, {"ET_BIN MONOCULAR RIGHT"}},  // the value is not sent
      {current, 3, 16, 0, RC_SUCCESS, {"ET_BIN MONOCULAR RIGHT"}},
      {current, 0, 17, 0, RC_SUCCESS, {"ET_BIN FLEXBINOCULAR LEFT"}},
      {current, 1, 17, 0, RC_SUCCESS, {"ET_BIN FLEXBINOCULAR RIGHT"}},
      {current, 2, 17, 0, RC_SUCCESS, {"ET_BIN FLEXBINOCULAR BOTH"}},
      {current, 3, 17, 256, RC_SUCCESS, {"ET_BIN FLEXBINOCULAR BOTH"}},
      {beforeEyeWords, 0, 17, 0, RC_SUCCESS, {"ET_BIN FLEXBINOCULAR"}},
      {beforeEyeWords, 2, 17, 0, RC_SUCCESS, {"ET_BIN FLEXBINOCULAR"}},
      {beforeEyeWords, 1, 16, 0, RC_SUCCESS, {"ET_BIN MONOCULAR RIGHT"}},
  };
  ConnectTo(DeviceKind::Lyn, current);
  std::string connectedVersion = current.text();
  for (const TrackingParameterCase& c : cases) {
    SCOPED_TRACE(c.version.text() + " " + std::to_string(c.eye) + " " +
                 std::to_string(c.parameter) + " " + std::to_string(c.value));
    if (c.version.text() != connectedVersion) {
      Reconnect(DeviceKind::Lyn, c.version);
      connectedVersion = c.version.text();
    }
    const std::size_t mark = Mark();
    EXPECT_EQ(tr_SetTrackingParameter(c.eye, c.parameter, c.value), c.expected);
    ExpectCommandsSince(mark, c.sent);
  }
}

// A lost mode reply: the same mode command goes out again after the first
// wait and the late-coming confirmation counts.
TEST_F(DeviceSettingsThreads, LostModeReplyIsAskedForAgain) {
  ConnectTo(DeviceKind::Lyn);
  simulator().setFault("ET_BIN", {.dropFirst = 1});
  const std::size_t mark = Mark();
  EXPECT_EQ(tr_SetTrackingParameter(1, 16, 0), RC_SUCCESS);
  ExpectCommandsSince(mark, {"ET_BIN MONOCULAR RIGHT", "ET_BIN MONOCULAR RIGHT"});
  simulator().setFault("ET_BIN", {.dropFirst = 2});
  EXPECT_EQ(tr_SetTrackingParameter(0, 17, 0), RC_RESPONSE_TIMEOUT);
}

TEST_F(DeviceSettingsThreads, ResolutionAndHighPerformanceMode) {
  ConnectTo(DeviceKind::Lyn);
  Run({
      {"resolution", [] { return tr_SetResolution(1280, 1024); }, RC_SUCCESS, {"ET_CSZ 1280 1024"}},
      {"zero width", [] { return tr_SetResolution(0, 1024); }, RC_WRONG_PARAMETER, {}},
      {"negative height", [] { return tr_SetResolution(1280, -1); }, RC_WRONG_PARAMETER, {}},
      {"high performance on", tr_EnableProcessorHighPerformanceMode, RC_SUCCESS, {"ET_PHP ON"}},
      {"high performance off", tr_DisableProcessorHighPerformanceMode, RC_SUCCESS, {"ET_PHP OFF"}},
  });
}

TEST(DeviceSettings, WithoutAConnection) {
  EXPECT_EQ(tr_SetFrameRate(29), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_SetPrecisionLevel(5), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_SetTrackingParameter(9, 99, 999), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_EnableProcessorHighPerformanceMode(), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_DisableProcessorHighPerformanceMode(), RC_NOT_CONNECTED);
  // The resolution is checked and kept, but there is no socket to send it on.
  EXPECT_EQ(tr_SetResolution(1280, 1024), RC_SEND_FAILED);
  EXPECT_EQ(tr_SetResolution(0, 0), RC_WRONG_PARAMETER);
}

}  // namespace
}  // namespace tiravo::test
