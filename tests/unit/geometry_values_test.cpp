// The inclination angle of monitor-attached set-ups and the forms of
// profile names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TiravoAPI.h"
#include "geometry/inclination_angle.h"
#include "geometry/profile_names.h"

namespace tiravo {
namespace {

TEST(InclinationAngle, ComputedOnlyBelowOne) {
  struct Case {
    int value2;
    int value3;
    int value5;
    int angle;
  };
  const Case cases[] = {
      {250, 50, 0, 24},   // above 200: factor 0.9, height 270
      {100, 50, 0, 14},   // factor 1.0, height 150
      {300, 20, 0, 25},   // height 288
      {200, 100, 0, 26},  // 200 itself is not above 200: height 300
      {250, 50, -5, 24},
      {250, 50, 1, 1},  // sent unchanged
      {250, 50, 12, 12},
      {0, 0, 0, 0},
      {2147483647, 2147483647, 0, 90},  // no overflow in the height
  };
  for (const Case& row : cases) {
    MonitorGeometryStruct geometry{};
    geometry.value2 = row.value2;
    geometry.value3 = row.value3;
    geometry.value5 = row.value5;
    ComputeInclinationAngle(geometry);
    EXPECT_EQ(geometry.value5, row.angle) << row.value2 << " " << row.value3 << " " << row.value5;
    EXPECT_EQ(geometry.value2, row.value2);
  }
}

TEST(ProfileNames, BlanksTravelAsPercent20AndBack) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  const Case cases[] = {
      {"Lab Desk 2", "Lab%20Desk%202"}, {"", ""},         {" ", "%20"},
      {"  a ", "%20%20a%20"},           {"100%", "100%"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(EncodeProfileName(row.plain), row.encoded);
    EXPECT_EQ(DecodeProfileName(row.encoded), row.plain);
  }
  // Decoding scans from the start and leaves other percent signs alone.
  EXPECT_EQ(DecodeProfileName("a%2020%20"), "a 20 ");
  EXPECT_EQ(DecodeProfileName("%2%20"), "%2 ");
}

TEST(ProfileNames, NameFieldsAreReadAndWrittenInsideTheirSize) {
  char field[kProfileNameSize];
  std::memset(field, 'n', sizeof field);
  EXPECT_EQ(ProfileNameOf(field).size(), kProfileNameSize);
  CopyProfileName(std::string(400, 'm'), field);
  EXPECT_EQ(ProfileNameOf(field), std::string(kProfileNameSize - 1, 'm'));
  CopyProfileName("Lab", field);
  EXPECT_STREQ(field, "Lab");
}

}  // namespace
}  // namespace tiravo
