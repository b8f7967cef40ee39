// The requests about the selected profile and its calibration points, as
// the calibration functions run them: the commands they build from what
// the earlier replies stored, and the point table they fill and send.
#include "geometry/geometry_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "geometry_server_fixture.h"

namespace tiravo {
namespace {

using Commands = std::vector<std::string>;

class GeometryRequests : public test::GeometryServerTest {
 protected:
  // Runs the request and gives the commands it sent.
  template <class Request>
  Commands Sent(Request request, int result = RC_SUCCESS) {
    const std::size_t before = SentCommands().size();
    EXPECT_EQ(request(), result);
    const Commands all = SentCommands();
    return Commands(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  void ServeMonitorIntegrated() {
    SetAnswer([](std::string_view command) -> std::optional<std::string> {
      if (command == "ET_SRP") return std::string("ET_SRP MONITOR_INTEGRATED");
      return test::ServerLikeReply(command);
    });
  }
};

TEST_F(GeometryRequests, StandAloneProfileAndItsPoints) {
  EXPECT_EQ(Sent(RequestLYNOperationMode), Commands{"ET_SRP"});
  EXPECT_EQ(GeometryOperationModeText(), "STANDALONE");
  EXPECT_EQ(Sent(RequestLYNProfile), Commands{"ET_SRP STANDALONE GETSELECTED"});
  EXPECT_EQ(Sent(RequestLYNConfiguration), Commands{"ET_SRP STANDALONE GET Lab"});
  EXPECT_EQ(Sent([] { return RequestLYNCalibrationPoints(5); }),
            Commands{"ET_SRP STANDALONE GETPOINTS Lab PX 5"});
  EXPECT_EQ(GeometryPoint(1).x, 30);
  EXPECT_EQ(GeometryPoint(1).y, 40);
  // The changed point goes into the table, and the first `method` points go out.
  EXPECT_EQ(Sent([] { return ChangeLYNCalibrationPoints(2, 50, 60, 2); }),
            Commands{"ET_SRP STANDALONE SETPOINTS Lab PX 2 10 20 50 60"});
  EXPECT_EQ(GeometryPoint(1).index, 1);
  EXPECT_EQ(GeometryPoint(1).x, 50);
  EXPECT_EQ(Sent([] { return ResetLYNCalibrationPoints(9); }),
            Commands{"ET_SRP STANDALONE RESETPOINTS Lab 9"});
}

TEST_F(GeometryRequests, MonitorIntegratedGeometryByItsNumber) {
  ServeMonitorIntegrated();
  ASSERT_EQ(RequestLYNOperationMode(), RC_SUCCESS);
  EXPECT_EQ(Sent(RequestLYNProfile), Commands{"ET_SRP MONITOR_INTEGRATED GETSELECTED"});
  EXPECT_EQ(Geometry().Snapshot().selectedNumber, 3);
  EXPECT_EQ(Sent([] { return ResetLYNCalibrationPoints(9); }),
            Commands{"ET_SRP MONITOR_INTEGRATED RESETPOINTS 3 9"});

  ASSERT_EQ(CurrentGeometryMode(), GeometryMode::kMonitorIntegrated);
  const GeometryMode mode = CurrentGeometryMode();
  EXPECT_EQ(Sent([&] { return RequestSelectedProfile(mode); }),
            Commands{"ET_SRP MONITOR_INTEGRATED GETSELECTED"});
  EXPECT_EQ(Sent([&] { return RequestSelectedProfilePoints(mode, 5); }),
            Commands{"ET_SRP MONITOR_INTEGRATED GETPOINTS 3 5"});
  EXPECT_EQ(Sent([&] { return ChangeSelectedProfilePoint(mode, 1, 7, 8, 2); }),
            Commands{"ET_SRP MONITOR_INTEGRATED SETPOINTS 3 2 7 8 30 40"});
}

// The forms of LYN trackers (not LYN OEM).
TEST_F(GeometryRequests, StandAloneFormsThatNameTheMode) {
  UseTracker(1, "2.8.27");
  ASSERT_EQ(RequestLYNOperationMode(), RC_SUCCESS);
  const GeometryMode mode = CurrentGeometryMode();
  ASSERT_EQ(mode, GeometryMode::kStandAlone);
  EXPECT_EQ(Sent([&] { return RequestSelectedProfile(mode); }),
            Commands{"ET_SRP STANDALONE GETSELECTED"});
  EXPECT_EQ(Sent([&] { return RequestSelectedProfilePoints(mode, 9); }),
            Commands{"ET_SRP STANDALONE GETPOINTS Lab 9"});
  EXPECT_EQ(Sent([&] { return ChangeSelectedProfilePoint(mode, 2, 5, 6, 2); }),
            Commands{"ET_SRP STANDALONE SETPOINTS Lab 2 10 20 5 6"});
}

TEST_F(GeometryRequests, PointsOutsideTheTableAreRefusedWithoutSending) {
  for (const int number : {0, 14, -1}) {
    EXPECT_EQ(ChangeLYNCalibrationPoints(number, 1, 1, 5), RC_WRONG_PARAMETER) << number;
    EXPECT_EQ(ChangeSelectedProfilePoint(GeometryMode::kStandAlone, number, 1, 1, 5),
              RC_WRONG_PARAMETER)
        << number;
  }
  EXPECT_EQ(ChangeSelectedProfilePoint(GeometryMode::kUnknown, 1, 1, 1, 5), RC_NO_VALID_DATA);
  EXPECT_EQ(RequestSelectedProfile(GeometryMode::kUnknown), RC_NO_VALID_DATA);
  EXPECT_TRUE(NothingSent()) << SentCommands().front();
  for (const int index : {-1, 13}) {
    const GeometryCalibrationPoint point = GeometryPoint(index);
    EXPECT_EQ(point.index, 0);
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
  }
}

TEST_F(GeometryRequests, SetPointsListsNoMoreThanTheTable) {
  ASSERT_EQ(RequestLYNOperationMode(), RC_SUCCESS);
  ASSERT_EQ(RequestLYNProfile(), RC_SUCCESS);
  const Commands sent = Sent([] { return ChangeLYNCalibrationPoints(13, 9, 9, 20); });
  ASSERT_EQ(sent.size(), 1u);
  // 13 pairs after "PX 20": the method's count as given, the table's points.
  EXPECT_TRUE(sent[0].starts_with("ET_SRP STANDALONE SETPOINTS Lab PX 20 ")) << sent[0];
  EXPECT_TRUE(sent[0].ends_with(" 9 9")) << sent[0];
  std::size_t fields = 0;
  for (char c : sent[0]) fields += c == ' ';
  EXPECT_EQ(fields, 5u + 2 * 13);
  EXPECT_EQ(Sent([] { return ChangeLYNCalibrationPoints(1, 4, 4, -3); }),
            Commands{"ET_SRP STANDALONE SETPOINTS Lab PX -3"});
}

}  // namespace
}  // namespace tiravo
