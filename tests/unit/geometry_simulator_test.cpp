// Geometry profiles end to end: the library's exports and requests against
// the simulator's profile store over loopback, as a LYN and a LYN OEM
// tracker keep them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "connected_simulator.h"
#include "geometry/geometry_requests.h"
#include "geometry/geometry_state.h"
#include "temp_dir.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace tiravo {
namespace {

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

class GeometryAgainstSimulator : public ::testing::Test {
 protected:
  void TearDown() override {
    tr_Disconnect();
    if (simulator_) simulator_->stop();
  }

  // A simulator of this kind keeping its store in the test's data folder,
  // connected (a fresh one when called again: a restart).
  void Connect(sim::DeviceKind device) {
    tr_Disconnect();
    if (simulator_) simulator_->stop();
    const int libraryPort = test::FreeUdpPort();
    sim::SimulatorConfig config;
    config.device = device;
    config.dataDirectory = data_.path();
    config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(libraryPort)};
    simulator_ = test::StartSimulatorBeside(config, libraryPort);
    tr_SetConnectionTimeout(5);
    ASSERT_EQ(tr_Connect("127.0.0.1", simulator_->listenPort(), "127.0.0.1", libraryPort),
              RC_SUCCESS);
  }

  static std::vector<std::string> Profiles() {
    char names[1024];
    EXPECT_EQ(tr_GetGeometryProfiles(sizeof names, names), RC_SUCCESS);
    return SplitAt(names, ';');
  }

  static bool Listed(const std::string& name) {
    for (const std::string& listed : Profiles()) {
      if (listed == name) return true;
    }
    return false;
  }

  // The calibration points of the selected profile, as the table holds
  // them after a points request.
  static std::vector<std::pair<int, int>> Points(int method) {
    EXPECT_EQ(RequestLYNCalibrationPoints(method), RC_SUCCESS);
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < method; ++i) points.emplace_back(GeometryPoint(i).x, GeometryPoint(i).y);
    return points;
  }

  test::TempDir data_;
  std::unique_ptr<sim::Simulator> simulator_;
};

TEST_F(GeometryAgainstSimulator, StandAloneProfileWithBlanksFromCreationToDeletion) {
  Connect(sim::DeviceKind::Lyn);
  StandAloneGeometryStruct desk{};
  std::strcpy(desk.setupName, "Lab Desk 2");
  desk.value1 = 300, desk.value2 = 200, desk.value3 = 650, desk.value4 = 40, desk.value5 = 7;
  desk.value6 = 9;
  ASSERT_EQ(tr_SetupStandAloneMode(&desk), RC_SUCCESS);
  EXPECT_TRUE(Listed("Lab Desk 2")) << "decoded in the list";
  EXPECT_TRUE(Listed("LYNSTANDALONE"));

  // Selected by the set-up; its values read back through the requests.
  ASSERT_EQ(RequestLYNOperationMode(), RC_SUCCESS);
  ASSERT_EQ(RequestLYNProfile(), RC_SUCCESS);
  GeometrySnapshot state = Geometry().Snapshot();
  EXPECT_EQ(state.operationMode, "STANDALONE");
  EXPECT_EQ(state.profileName, "Lab%20Desk%202");
  ASSERT_EQ(RequestLYNConfiguration(), RC_SUCCESS);
  state = Geometry().Snapshot();
  EXPECT_EQ(state.configurationValues, (std::array<int, 5>{300, 200, 650, 40, 7}));

  // Points of the selected profile: 5 and 9, one changed, then reset.
  const auto five = Points(5);
  const auto nine = Points(9);
  EXPECT_EQ(five.size(), 5u);
  const std::vector<std::pair<int, int>> zeros(5);
  EXPECT_NE(five, zeros) << "points on the screen, not zeros";
  EXPECT_NE(nine[8], std::make_pair(0, 0));
  Points(5);
  ASSERT_EQ(ChangeLYNCalibrationPoints(2, 111, 222, 5), RC_SUCCESS);
  auto changed = five;
  changed[1] = {111, 222};
  EXPECT_EQ(Points(5), changed);
  ASSERT_EQ(ResetLYNCalibrationPoints(5), RC_SUCCESS);
  EXPECT_EQ(Points(5), five);

  // The store outlives the simulator: a restart on the same folder keeps
  // the profile, its selection and a changed point.
  ASSERT_EQ(ChangeLYNCalibrationPoints(1, 333, 444, 5), RC_SUCCESS);
  Connect(sim::DeviceKind::Lyn);
  EXPECT_TRUE(Listed("Lab Desk 2"));
  ASSERT_EQ(RequestLYNOperationMode(), RC_SUCCESS);
  ASSERT_EQ(RequestLYNProfile(), RC_SUCCESS);
  EXPECT_EQ(Geometry().Snapshot().profileName, "Lab%20Desk%202");
  EXPECT_EQ(Points(5)[0], std::make_pair(333, 444));

  // Another selection, then the deletion (the raw name, as the caller spells it).
  ASSERT_EQ(tr_SetGeometryProfile(const_cast<char*>("LYNSTANDALONE")), RC_SUCCESS);
  ASSERT_EQ(RequestLYNProfile(), RC_SUCCESS);
  EXPECT_EQ(Geometry().Snapshot().profileName, "LYNSTANDALONE");
  ASSERT_EQ(tr_DeleteStandAloneGeometry(const_cast<char*>("Lab Desk 2")), RC_SUCCESS);
  EXPECT_FALSE(Listed("Lab Desk 2"));
  EXPECT_TRUE(Listed("LYNSTANDALONE")) << "the fixed profile stays";
}

TEST_F(GeometryAgainstSimulator, MonitorAttachedGeometryOnALynOem) {
  Connect(sim::DeviceKind::LynOem);
  MonitorGeometryStruct monitor{};
  std::strcpy(monitor.setupName, "Lab Desk 2");
  monitor.value1 = 520, monitor.value2 = 300, monitor.value3 = 20;
  ASSERT_EQ(tr_SetupMonitorAttachedGeometry(&monitor), RC_SUCCESS);
  EXPECT_EQ(monitor.value5, 25) << "the inclination angle, computed";

  MonitorGeometryStruct read{};
  ASSERT_EQ(tr_GetMonitorAttachedGeometry(const_cast<char*>("Lab Desk 2"), &read), RC_SUCCESS);
  EXPECT_STREQ(read.setupName, "Lab%20Desk%202") << "the name as the reply spells it";
  EXPECT_EQ((std::array<int, 5>{read.value1, read.value2, read.value3, read.value4, read.value5}),
            (std::array<int, 5>{520, 300, 20, 0, 25}));

  LYNMonitorGeometryStruct fixed{500, 280, 10, 0, 12};
  ASSERT_EQ(tr_SetupLYNMonitorAttachedGeometry(&fixed), RC_SUCCESS);
  ASSERT_EQ(RequestLYNOperationMode(), RC_SUCCESS);
  EXPECT_EQ(GeometryOperationModeText(), "MONITOR_INTEGRATED");
  ASSERT_EQ(RequestSelectedProfile(GeometryMode::kMonitorIntegrated), RC_SUCCESS);
  EXPECT_GT(Geometry().Snapshot().selectedNumber, 0);
  ASSERT_EQ(RequestSelectedProfilePoints(GeometryMode::kMonitorIntegrated, 9), RC_SUCCESS);
  EXPECT_NE(GeometryPoint(8).x, 0);

  ASSERT_EQ(tr_DeleteMonitorAttachedGeometry(const_cast<char*>("Lab%20Desk%202")), RC_SUCCESS);
  EXPECT_FALSE(Listed("Lab Desk 2"));
}

// A list longer than one datagram comes in several replies: every name is
// there once, in the server's order, in a buffer large enough for them all.
TEST_F(GeometryAgainstSimulator, AListInSeveralRepliesGivesEveryName) {
  Connect(sim::DeviceKind::Lyn);
  std::vector<std::string> names = {"LYNSTANDALONE"};
  StandAloneGeometryStruct geometry{};
  geometry.value1 = geometry.value2 = geometry.value3 = geometry.value4 = 1;
  for (int i = 1; i < 32; ++i) {
    const std::string name = "Lab desk " + std::to_string(i) + " " + std::string(80, 'x');
    std::snprintf(geometry.setupName, sizeof geometry.setupName, "%s", name.c_str());
    ASSERT_EQ(tr_SetupStandAloneMode(&geometry), RC_SUCCESS) << name;
    names.push_back(name);
  }
  std::vector<char> buffer(32 * 128);
  ASSERT_EQ(tr_GetGeometryProfiles(static_cast<int>(buffer.size()), buffer.data()), RC_SUCCESS);
  EXPECT_EQ(SplitAt(buffer.data(), ';'), names);
  // Asked again, the list starts afresh.
  ASSERT_EQ(tr_GetGeometryProfiles(static_cast<int>(buffer.size()), buffer.data()), RC_SUCCESS);
  EXPECT_EQ(SplitAt(buffer.data(), ';'), names);
}

}  // namespace
}  // namespace tiravo
