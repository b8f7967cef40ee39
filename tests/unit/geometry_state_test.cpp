#include "geometry/geometry_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  HandleGeometryReply("ET_SRP STANDALONE LIST 1 X Y");
  EXPECT_EQ(Profiles(), Names{"X"});
  HandleGeometryReply("ET_SRP STANDALONE LIST 3 X Y");
  EXPECT_EQ(Profiles(), (Names{"X", "Y"}));
}

TEST_F(GeometryListTest, EachListReplyReplacesTheListBeforeIt) {
  // A re-sent request answered twice, then a reply that nobody asked for.
  HandleGeometryReply(ListReply(2, {"Lab", "Desk"}));
  HandleGeometryReply(ListReply(2, {"Lab", "Desk"}));
  EXPECT_EQ(Profiles(), (Names{"Lab", "Desk"}));
  HandleGeometryReply(ListReply(0, {}));
  EXPECT_TRUE(Profiles().empty());
}

TEST_F(GeometryListTest, APeerSendingManyListsLeavesTheListBounded) {
  Names many;
  for (std::size_t i = 0; i < 3 * kMaxGeometryProfiles; ++i)
    many.push_back("P" + std::to_string(i));
  for (int reply = 0; reply < 1000; ++reply) HandleGeometryReply(ListReply(1 << 30, many));
  const Names profiles = Profiles();
  ASSERT_EQ(profiles.size(), kMaxGeometryProfiles);
  EXPECT_EQ(profiles.front(), "P0");
  EXPECT_EQ(profiles.back(), "P" + std::to_string(kMaxGeometryProfiles - 1));
}

}  // namespace
}  // namespace tiravo
