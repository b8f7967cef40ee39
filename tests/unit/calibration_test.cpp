// The validation grid, the headless displays and the blocking wait of a
// calibration or validation.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "calibration/validation_grid.h"
#include "calibration/visualization_threads.h"
#include "platform/displays.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;

// These tests pin down the points a validation grid computes from screen size and margin, what the
// parser of display descriptions makes of good and bad text, and which result ends a blocking
// wait. The grid tests follow one order: give the grid an area, define the points, then read or
// walk them. Expected coordinates are written out as whole pixels, so a change in rounding shows
// up. The wait test works on the shared library state and has to leave its connection and
// disconnect event as other tests expect them.
struct GridCase {
  int columns, rows, margin;
  std::vector<int> xs, ys;  // the columns' x and the rows' y
};

TEST(ValidationGrid, TheThreeGridsOn1280x1024) {
  // The margin is a percentage of each side, and both margin and step drop their fraction. With
  // margin 2 and four columns, 1280 gives 25 and a step of 1228 / 3 = 409, hence 25, 434, 843,
  // 1252.
  const GridCase cases[] = {
      {3, 3, 5, {64, 640, 1216}, {51, 511, 971}},
      {2, 2, 25, {320, 960}, {256, 768}},
      {4, 4, 2, {25, 434, 843, 1252}, {20, 347, 674, 1001}},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.margin);
    ValidationGrid grid;
    ASSERT_EQ(grid.SetDisplay(1280, 1024), RC_SUCCESS);
    ASSERT_EQ(grid.DefineValidationPoints(c.columns, c.rows, c.margin), 1);
    const std::vector<CalibPointStruct> points = grid.points();
    ASSERT_EQ(points.size(), c.xs.size() * c.ys.size());
    EXPECT_EQ(grid.pointCount(), static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Numbers start at 1 and points run row by row. In the 3 by 3 grid, index 5 is number 6 in
      // column 2 of row 1, at 1216, 511.
      EXPECT_EQ(points[i].number, static_cast<int>(i) + 1);
      EXPECT_EQ(points[i].positionX, c.xs[i % c.xs.size()]) << i;
      EXPECT_EQ(points[i].positionY, c.ys[i / c.xs.size()]) << i;
    }
  }
}

TEST(ValidationGrid, NoGridWithoutAreaStepsOrCounts) {
  ValidationGrid grid;
  EXPECT_EQ(grid.DefineValidationPoints(2, 2, 25), 0) << "no area yet";
  EXPECT_EQ(grid.SetDisplay(0, 1024), RC_WRONG_PARAMETER);
  ASSERT_EQ(grid.SetDisplay(1280, 1024), RC_SUCCESS);
  ASSERT_EQ(grid.DefineValidationPoints(2, 2, 25), 1);
  EXPECT_EQ(grid.DefineValidationPoints(1, 3, 5), 0) << "one column";
  EXPECT_EQ(grid.DefineValidationPoints(3, 0, 5), 0);
  EXPECT_EQ(grid.DefineValidationPoints(3, 3, -1), 0);
  // Margins of 50 percent on both sides use up the whole width and height.
  EXPECT_EQ(grid.DefineValidationPoints(2, 2, 50), 0) << "no step left";
  // Each refused definition above must leave the 2 by 2 grid untouched, so four points remain.
  EXPECT_EQ(grid.pointCount(), 4) << "the grid before stays";
  EXPECT_EQ(grid.AddValidationPoint(5, -1, 3), RC_WRONG_PARAMETER);
  EXPECT_EQ(grid.GetValidationPoint(9).number, -1);
}

TEST(ValidationGrid, WalksThePointsAndDividesByTheDefinedPoints) {
  ValidationGrid grid;
  ASSERT_EQ(grid.SetDisplay(1280, 1024), RC_SUCCESS);
  ASSERT_EQ(grid.DefineValidationPoints(2, 2, 25), 1);
  grid.Restart();
  EXPECT_EQ(grid.CurrentPoint().positionX, 320);
  // Three of four points answered: the missing one counts as 0.
  for (int i = 0; i < 3; ++i) {
    ValidationPointResult result;
    result.number = grid.currentNumber();
    result.deviationLeftX = 4.0;
    result.deviationLeftY = 8.0;
    grid.AddValidationPointResult(result);
    EXPECT_EQ(grid.NextValidationPoint().number, i + 2);
  }
  EXPECT_EQ(grid.NextValidationPoint().number, -1) << "no point left";
  const ValidationMeans means = grid.means();
  // Three results of 4.0 sum to 12, and 12 over four defined points is 3.0, not the 4.0 that
  // dividing by the answers would give.
  EXPECT_DOUBLE_EQ(means.leftX, 3.0);
  EXPECT_DOUBLE_EQ(means.leftY, 6.0);
  // The right eye was never filled in, so its value of -1 counts three times: -3 / 4.
  EXPECT_DOUBLE_EQ(means.rightX, -0.75);
  grid.Close();
  EXPECT_EQ(grid.CurrentPoint().number, -1);
}

TEST(HeadlessDisplays, ParsesThePrimaryAndTheSecondaryDisplay) {
  struct Case {
    const char* text;
    platform::DisplayRect primary, secondary;
  };
  // Text without a usable first display falls back to 1920x1080 at 0, 0. A bad second entry costs
  // only the secondary display, a third entry is ignored, and offsets may be negative.
  const Case cases[] = {
      {"", {1920, 1080, 0, 0}, {}},
      {"1920x1080+0+0,1280x1024+1920+0", {1920, 1080, 0, 0}, {1280, 1024, 1920, 0}},
      {"800x600+0+0,1024x768+-1024+10,640x480+0+0", {800, 600, 0, 0}, {1024, 768, -1024, 10}},
      {"1280x1024-5+0", {1280, 1024, -5, 0}, {}},
      {"1280x1024+0+0,junk", {1280, 1024, 0, 0}, {}},
      {"junk", {1920, 1080, 0, 0}, {}},
      {"0x1080+0+0", {1920, 1080, 0, 0}, {}},
      {"1280x1024", {1920, 1080, 0, 0}, {}},
      {"99999999999x1+0+0", {1920, 1080, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const platform::DisplayList displays = platform::ParseHeadlessDisplays(c.text);
    for (auto [got, want] :
         {std::pair{displays.primary, c.primary}, std::pair{displays.secondary, c.secondary}}) {
      EXPECT_EQ(got.width, want.width);
      EXPECT_EQ(got.height, want.height);
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
    }
  }
}

// A blocking calibration or validation whose window never closes ends
// when the connection ends.
TEST(BlockingRunThreads, EndsWith101WhenTheConnectionEnds) {
  platform::Event done(platform::ResetMode::kManual);
  State().connection.Begin();
  // The async policy forces a thread of its own; a deferred call would not start, and wait_for
  // would report deferred instead of timeout.
  auto wait = std::async(std::launch::async, [&] { return WaitForRunEnd(done); });
  EXPECT_EQ(wait.wait_for(100ms), std::future_status::timeout);
  State().disconnectEvent.Set();
  ASSERT_EQ(wait.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(wait.get(), RC_NOT_CONNECTED);
  // The event belongs to the shared state; left set, it could end the next wait, here or in
  // another test, as a lost connection.
  State().disconnectEvent.Reset();

  done.Set();
  EXPECT_EQ(WaitForRunEnd(done), RC_SUCCESS);
  State().connection.End();
}

}  // namespace
}  // namespace tiravo
