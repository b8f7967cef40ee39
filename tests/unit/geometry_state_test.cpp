#include "geometry/geometry_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/library_state.h"

namespace tiravo {
namespace {

using Names = std::vector<std::string>;

std::string ListReply(int count, const Names& names) {
  std::string reply = "ET_SRP STANDALONE LIST " + std::to_string(count);
  for (const std::string& name : names) reply += " " + name;
  return reply;
}

class GeometryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Geometry().ClearProfileList();
    Geometry().events().list.Reset();
  }
  Names Profiles() { return Geometry().Snapshot().profileList; }
};

TEST_F(GeometryListTest, AListReplyGivesItsNamesInOrder) {
  HandleGeometryReply("ET_SRP STANDALONE LIST 2 A%20B C");
  EXPECT_EQ(Profiles(), (Names{"A%20B", "C"}));
  EXPECT_EQ(Geometry().Snapshot().operationMode, "STANDALONE");
  EXPECT_TRUE(Geometry().events().list.TryAcquire());
  // More names than counted: the count decides; fewer: what is there.
  Geometry().ClearProfileList();
  HandleGeometryReply("ET_SRP STANDALONE LIST 1 X Y");
  EXPECT_EQ(Profiles(), Names{"X"});
  Geometry().ClearProfileList();
  HandleGeometryReply("ET_SRP STANDALONE LIST 3 X Y");
  EXPECT_EQ(Profiles(), (Names{"X", "Y"}));
}

TEST_F(GeometryListTest, TheRepliesOfOneRequestAddUpAndANameComesOnce) {
  // A list in two replies, then the same two again (a re-sent request
  // answered twice), then an empty one.
  HandleGeometryReply(ListReply(2, {"Lab", "Desk"}));
  HandleGeometryReply(ListReply(1, {"Wall"}));
  HandleGeometryReply(ListReply(2, {"Lab", "Desk"}));
  HandleGeometryReply(ListReply(1, {"Wall"}));
  HandleGeometryReply(ListReply(0, {}));
  EXPECT_EQ(Profiles(), (Names{"Lab", "Desk", "Wall"}));
  // The next request starts from an empty list.
  Geometry().ClearProfileList();
  HandleGeometryReply(ListReply(1, {"Desk"}));
  EXPECT_EQ(Profiles(), Names{"Desk"});
}

TEST_F(GeometryListTest, ManyNamesAreKeptAndRepeatsAddNothing) {
  Names first;
  Names second;
  for (int i = 0; i < 300; ++i) first.push_back("P" + std::to_string(i));
  for (int i = 300; i < 600; ++i) second.push_back("P" + std::to_string(i));
  for (int reply = 0; reply < 100; ++reply) {
    HandleGeometryReply(ListReply(1 << 30, first));
    HandleGeometryReply(ListReply(300, second));
  }
  Names all = first;
  all.insert(all.end(), second.begin(), second.end());
  EXPECT_EQ(Profiles(), all);
}

class GeometryReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kMaxGeometryCalibrationPoints; ++i)
      Geometry().SetCalibrationPoint(i, -7, -7);
    Geometry().events().points.Reset();
    State().tracker.deviceSubKind = 0;
  }
  // How many entries from the start the last reply filled (x not -7).
  static int Filled() {
    int filled = 0;
    while (filled < kMaxGeometryCalibrationPoints && Geometry().CalibrationPoint(filled).x != -7) {
      ++filled;
    }
    return filled;
  }
  static std::string Pairs(int count) {
    std::string pairs;
    for (int i = 0; i < count; ++i)
      pairs += " " + std::to_string(100 + i) + " " + std::to_string(200 + i);
    return pairs;
  }
};

// A count that is negative, larger than the table or larger than the pairs
// given stores what is there, at most the table, and reads no further.
TEST_F(GeometryReplyTest, PointRepliesFillAtMostTheTable) {
  struct Case {
    std::string reply;
    int filled;
  };
  const Case cases[] = {
      {"ET_SRP STANDALONE GETPOINTS Lab 5" + Pairs(5), 5},
      {"ET_SRP MONITOR_INTEGRATED GETPOINTS 3 9" + Pairs(9), 9},
      {"ET_SRP STANDALONE GETPOINTS Lab -4" + Pairs(5), 0},
      {"ET_SRP STANDALONE GETPOINTS Lab 99999999999" + Pairs(20), 13},
      {"ET_SRP STANDALONE GETPOINTS Lab 2147483647" + Pairs(20), 13},
      {"ET_SRP STANDALONE GETPOINTS Lab 9" + Pairs(3) + " 1", 3},  // ends inside a pair
      {"ET_SRP STANDALONE GETPOINTS Lab 9", 0},
      {"ET_SRP STANDALONE GETPOINTS", 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.reply);
    SetUp();
    HandleGeometryReply(row.reply);
    EXPECT_EQ(Filled(), row.filled);
    EXPECT_TRUE(Geometry().events().points.TryAcquire());
    if (row.filled > 0) {
      const GeometryCalibrationPoint last = Geometry().CalibrationPoint(row.filled - 1);
      EXPECT_EQ(last.index, row.filled - 1);
      EXPECT_EQ(last.x, 100 + row.filled - 1);
      EXPECT_EQ(last.y, 200 + row.filled - 1);
    }
  }
}

TEST_F(GeometryReplyTest, LynOemStandAlonePointsCountOneTokenLater) {
  State().tracker.deviceSubKind = 4;
  HandleGeometryReply("ET_SRP STANDALONE GETPOINTS Lab PX 2 10 20 30 40");
  EXPECT_EQ(Filled(), 2);
  EXPECT_EQ(Geometry().CalibrationPoint(1).y, 40);
  // Without a mode word the reply fills nothing and answers no request.
  SetUp();
  HandleGeometryReply("ET_SRP GETPOINTS 2 10 20 30 40");
  EXPECT_EQ(Filled(), 0);
  EXPECT_FALSE(Geometry().events().points.IsSet());
}

TEST_F(GeometryReplyTest, SelectedProfileOfEachMode) {
  HandleGeometryReply("ET_SRP STANDALONE GETSELECTED Lab");
  GeometrySnapshot state = Geometry().Snapshot();
  EXPECT_EQ(state.operationMode, "STANDALONE");
  EXPECT_EQ(state.profileName, "Lab");
  HandleGeometryReply("ET_SRP MONITOR_INTEGRATED GETSELECTED 4");
  state = Geometry().Snapshot();
  EXPECT_EQ(state.operationMode, "MONITOR_INTEGRATED");
  EXPECT_EQ(state.selectedNumber, 4);
  EXPECT_EQ(state.profileName, "Lab");
  EXPECT_TRUE(Geometry().events().profile.TryAcquire());
}

}  // namespace
}  // namespace tiravo
