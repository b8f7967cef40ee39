// The state of a raw AOI under a minimum dwell, sample by sample, including
// samples that arrive out of order.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "aoi/aoi_list.h"

namespace tiravo {
namespace {

struct Step {
  std::int64_t time;
  bool inside;
  bool changes;
  int isInside;  // after the sample
};

void ExpectSteps(std::int64_t dwell, std::initializer_list<Step> steps) {
  AoiEntry aoi;
  for (const Step& step : steps) {
    EXPECT_EQ(SettleAoiState(aoi, step.inside, step.time, dwell), step.changes)
        << "dwell " << dwell << ", time " << step.time;
    EXPECT_EQ(aoi.isInside, step.isInside) << "dwell " << dwell << ", time " << step.time;
  }
}

TEST(AoiDwell, WithoutADwellEverySampleCountsAtOnceInAnyOrder) {
  ExpectSteps(
      0, {{100, true, true, 1}, {50, false, true, 0}, {40, false, false, 0}, {60, true, true, 1}});
}

TEST(AoiDwell, TheDwellRunsFromTheFirstSampleAndAnOlderSampleEndsNothing) {
  ExpectSteps(1000, {
                        {5000, true, false, 0},
                        {4000, true, false, 0},  // out of order: older than the run's start
                        {5999, true, false, 0},
                        {6000, true, true, 1},
                        {6500, false, false, 1},
                        {6600, true, false, 1},  // back inside: the run out ends
                        {7400, false, false, 1},
                        {8399, false, false, 1},
                        {8400, false, true, 0},
                    });
}

}  // namespace
}  // namespace tiravo
