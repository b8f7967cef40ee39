#include "filters/fixation_average_filter.h"

#include <gtest/gtest.h>

#include <vector>

namespace tiravo {
namespace {

constexpr GazeCoordinates kFixation{{500, 400, 510, 400}};
constexpr int kLeftX = 0;

GazeSampleStruct Sample(const GazeCoordinates& gaze, double diameter = 3.5) {
  GazeSampleStruct sample{};
  sample.timestamp = 1000;
  SetGazeCoordinates(sample, gaze);
  sample.leftEye.diameter = diameter;
  sample.rightEye.diameter = diameter;
  return sample;
}

GazeCoordinates With(GazeCoordinates gaze, int coordinate, double value) {
  gaze.values[coordinate] = value;
  return gaze;
}

GazeCoordinates Published(FixationAverageFilter& filter, const GazeCoordinates& gaze) {
  return GetGazeCoordinates(filter.Apply(Sample(gaze)));
}

void ExpectCoordinates(const GazeCoordinates& actual, const GazeCoordinates& expected) {
  for (int c = 0; c < GazeCoordinates::kCount; ++c) {
    EXPECT_DOUBLE_EQ(actual.values[c], expected.values[c]) << "coordinate " << c;
  }
}

// A new filter that has seen the fixation once: that sample was published
// unchanged, as the averages start at 0, and the history is empty.
class FixationAverageFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExpectCoordinates(Published(filter_, kFixation), kFixation);
    ASSERT_EQ(filter_.historySize(), 0u) << "the first sample is a jump from 0";
  }
  FixationAverageFilter filter_;
};

TEST_F(FixationAverageFilterTest, FixationIsTheMeanOfTheSamplesSinceTheJump) {
  const double received[] = {501, 503, 502};
  const double published[] = {501, 502, 502};
  for (int i = 0; i < 3; ++i) {
    ExpectCoordinates(Published(filter_, With(kFixation, kLeftX, received[i])),
                      With(kFixation, kLeftX, published[i]));
  }
}

TEST_F(FixationAverageFilterTest, FieldsOtherThanGazePassUnchanged) {
  GazeSampleStruct sample = Sample(With(kFixation, kLeftX, 504));
  sample.timestamp = 77;
  sample.leftEye.eyePositionZ = 612.5;
  sample.rightEye.diameter = 4.25;
  sample.planeNumber = 2;
  filter_.Apply(Sample(With(kFixation, kLeftX, 500)));
  const GazeSampleStruct result = filter_.Apply(sample);
  EXPECT_DOUBLE_EQ(result.leftEye.gazeX, 502);
  EXPECT_EQ(result.timestamp, 77);
  EXPECT_EQ(result.leftEye.eyePositionZ, 612.5);
  EXPECT_EQ(result.rightEye.diameter, 4.25);
  EXPECT_EQ(result.planeNumber, 2);
}

// A coordinate farther than 40 from its average, whichever it is, empties the
// history: the sample comes through unchanged. At exactly 40 it is averaged.
TEST_F(FixationAverageFilterTest, JumpThresholdIsFortyInEveryCoordinate) {
  struct Step {
    double offset;
    double publishedOffset;
  };
  const Step steps[] = {{40, 20}, {-40, -20}, {41, 41}, {-41, -41}};
  for (int c = 0; c < GazeCoordinates::kCount; ++c) {
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << "coordinate " << c << ", offset " << step.offset);
      FixationAverageFilter filter;
      Published(filter, kFixation);
      Published(filter, kFixation);
      const double moved = kFixation.values[c] + step.offset;
      ExpectCoordinates(Published(filter, With(kFixation, c, moved)),
                        With(kFixation, c, kFixation.values[c] + step.publishedOffset));
    }
  }
}

TEST_F(FixationAverageFilterTest, AfterAJumpTheNewPositionIsTheReference) {
  Published(filter_, kFixation);
  const GazeCoordinates saccade{{900, 700, 910, 700}};
  ExpectCoordinates(Published(filter_, saccade), saccade);
  EXPECT_EQ(filter_.historySize(), 0u);
  ExpectCoordinates(Published(filter_, With(saccade, kLeftX, 930)), With(saccade, kLeftX, 930));
  ExpectCoordinates(Published(filter_, With(saccade, kLeftX, 920)), With(saccade, kLeftX, 925));
}

// A right-eye-only sample has -1 in the left values: the left coordinates
// are never averaged and their averages follow them, so going back to both
// eyes is a jump.
TEST_F(FixationAverageFilterTest, RightOnlySamplesLeaveTheLeftCoordinatesAlone) {
  const GazeCoordinates rightOnly{{-1, -1, 510, 400}};
  ExpectCoordinates(Published(filter_, rightOnly), rightOnly);  // left -1 is a jump
  ExpectCoordinates(Published(filter_, rightOnly), rightOnly);
  ExpectCoordinates(Published(filter_, With(rightOnly, 2, 514)), With(rightOnly, 2, 512));
  EXPECT_EQ(filter_.historySize(), 2u);
  ExpectCoordinates(Published(filter_, kFixation), kFixation);
  EXPECT_EQ(filter_.historySize(), 0u);
}

// Samples without valid gaze pass unchanged and leave the averages as they
// are, so a blink does not end the fixation; they still enter the history
// unless all six gaze and diameter values are 0.
TEST_F(FixationAverageFilterTest, SamplesWithoutGazeNeitherAverageNorEndTheFixation) {
  struct Case {
    const char* name;
    GazeSampleStruct sample;
    bool admitted;
    double nextLeftX;  // published for a following 506
  };
  const Case cases[] = {
      {"all zero", Sample({{0, 0, 0, 0}}, 0), false, 503},
      {"zero gaze with a diameter", Sample({{0, 0, 0, 0}}, 3), true, 503},
      {"no eye found", Sample({{-1, -1, -1, -1}}, -1), true, 503},
      // Not valid gaze, yet its positive left X counts in later means.
      {"left X only", Sample({{500, 0, -1, -1}}, 0), true, 502},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixationAverageFilter filter;
    Published(filter, kFixation);
    Published(filter, kFixation);
    const GazeSampleStruct result = filter.Apply(c.sample);
    ExpectCoordinates(GetGazeCoordinates(result), GetGazeCoordinates(c.sample));
    EXPECT_EQ(result.leftEye.diameter, c.sample.leftEye.diameter);
    EXPECT_EQ(filter.historySize(), c.admitted ? 2u : 1u);
    ExpectCoordinates(Published(filter, With(kFixation, kLeftX, 506)),
                      With(kFixation, kLeftX, c.nextLeftX));
  }
}

// The history is a ring of the last 60 admitted samples: each published
// coordinate is the mean of those, computed oldest first.
TEST_F(FixationAverageFilterTest, HistoryKeepsTheLastSixtySamples) {
  std::vector<double> received;
  for (int i = 0; i < 150; ++i) {
    received.push_back(500.0 + (i * 7) % 31);
    const GazeCoordinates published = Published(filter_, With(kFixation, kLeftX, received.back()));
    const size_t kept = std::min<size_t>(received.size(), 60);
    double sum = 0;
    for (size_t k = received.size() - kept; k < received.size(); ++k) sum += received[k];
    ASSERT_DOUBLE_EQ(published.values[kLeftX], sum / static_cast<double>(kept)) << "sample " << i;
    ASSERT_EQ(filter_.historySize(), kept);
  }
}

TEST_F(FixationAverageFilterTest, SixtyFirstSamplePushesOutTheOldest) {
  Published(filter_, With(kFixation, kLeftX, 530));
  for (int i = 0; i < 59; ++i) Published(filter_, kFixation);
  EXPECT_DOUBLE_EQ(Published(filter_, kFixation).values[kLeftX], 500.0)
      << "the 530 has left the history";
  EXPECT_EQ(filter_.historySize(), 60u);
}

}  // namespace
}  // namespace tiravo
