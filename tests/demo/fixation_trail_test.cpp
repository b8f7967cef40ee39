// The demo's one fixation count: the status line, the summary and the
// scanpath plot all take it from the trail.
#include "fixation_trail.h"

#include <gtest/gtest.h>

namespace tiravo::demo {
namespace {

GazeEventStruct Fixation(char eye, std::int64_t start, std::int64_t end) {
  GazeEventStruct event{};
  event.eventType = 'F';
  event.eye = eye;
  event.startTime = start;
  event.endTime = end;
  event.duration = end > start ? end - start : 0;
  return event;
}

TEST(DemoFixationTrail, CountsTheEndedFixationsOfTheEyeThePlotDraws) {
  FixationTrail trail;
  trail.Add(Fixation('r', 1000, 200000));  // only the right eye so far: its own count
  EXPECT_EQ(trail.Count(), 1u);
  trail.Add(Fixation('l', 1000, 0));  // a start is no fixation yet
  EXPECT_EQ(trail.Count(), 1u);
  trail.Add(Fixation('l', 1000, 250000));
  trail.Add(Fixation('l', 300000, 500000));
  GazeEventStruct saccade = Fixation('l', 600000, 700000);
  saccade.eventType = 'S';
  trail.Add(saccade);
  trail.Add(Fixation('r', 300000, 500000));
  trail.Add(Fixation('r', 600000, 800000));
  // With the left eye's fixations there, the plot draws those: the count follows.
  EXPECT_EQ(trail.Count(), 2u);
  EXPECT_EQ(trail.Fixations().size(), trail.Count());
  EXPECT_DOUBLE_EQ(trail.Fixations()[0].durationMs, 249.0);
}

}  // namespace
}  // namespace tiravo::demo
