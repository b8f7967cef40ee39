#include "filters/heuristic_filter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace tiravo {
namespace {

constexpr double kSteady = 500.0;

// A sample whose gaze coordinate `varied` is value and whose other three gaze
// coordinates hold kSteady; the other fields identify the sample.
GazeSampleStruct Sample(std::int64_t timestamp, int varied, double value) {
  GazeSampleStruct sample{};
  sample.timestamp = timestamp;
  GazeCoordinates coordinates{{kSteady, kSteady, kSteady, kSteady}};
  coordinates.values[varied] = value;
  SetGazeCoordinates(sample, coordinates);
  sample.leftEye.diameter = 3.0 + static_cast<double>(timestamp);
  sample.rightEye.eyePositionZ = 600.0 + static_cast<double>(timestamp);
  sample.planeNumber = static_cast<int>(timestamp);
  return sample;
}

struct SpikeCase {
  const char* name;
  std::vector<double> received;   // values of one coordinate, from load on
  std::vector<double> published;  // what each call returns for it
};

void PrintTo(const SpikeCase& c, std::ostream* os) { *os << c.name; }

// Every call returns the sample received two calls before; the first two
// calls after load return the zero records the filter starts with.
const SpikeCase kSpikeCases[] = {
    {"SteadyInputAppearsTwoCallsLate", {100, 100, 100, 100}, {0, 0, 100, 100}},
    {"ZerosHeldAtLoadAreNeighbours", {100, 100, 300, 300, 300, 300}, {0, 0, 0, 0, 300, 300}},
    {"OneSampleSpikeTakesTheNeighbour",
     {100, 100, 100, 300, 100, 100, 100},
     {0, 0, 100, 100, 100, 100, 100}},
    {"OneSampleValleyTakesTheNeighbour",
     {100, 100, 100, 20, 100, 100, 100},
     {0, 0, 100, 100, 100, 100, 100}},
    {"OneSampleSpikeTakesTheNearerNeighbour",
     {100, 100, 100, 200, 150, 150, 150},
     {0, 0, 100, 100, 100, 150, 150}},
    {"TwoSampleSpikeTakesTheNeighbour",
     {100, 100, 100, 300, 300, 100, 100, 100},
     {0, 0, 100, 100, 100, 100, 100, 100}},
    {"TwoSampleSpikeTakesTheNearerOlderNeighbour",
     {100, 100, 100, 200, 200, 400, 400, 400},
     {0, 0, 100, 100, 100, 100, 100, 400}},
    {"TwoSampleTieGoesToTheNewestNeighbour",
     {100, 100, 100, 200, 200, 300, 300, 300},
     {0, 0, 100, 100, 100, 300, 300, 300}},
    {"RiseIsPublishedUnchanged",
     {100, 100, 100, 110, 120, 130, 130, 130},
     {0, 0, 100, 100, 100, 110, 120, 130}},
    {"FallBetweenHigherAndLowerIsNoSpike",
     {300, 300, 300, 200, 100, 100, 100},
     {0, 0, 300, 300, 300, 200, 100}},
};

class HeuristicFilterSpikes : public ::testing::TestWithParam<SpikeCase> {};

// Each case runs on each of the four gaze coordinates in turn; the three
// others stay steady and must come through untouched.
TEST_P(HeuristicFilterSpikes, CorrectsEachCoordinateOnItsOwn) {
  const SpikeCase& spikeCase = GetParam();
  ASSERT_EQ(spikeCase.received.size(), spikeCase.published.size());
  for (int varied = 0; varied < GazeCoordinates::kCount; ++varied) {
    SCOPED_TRACE(testing::Message() << "coordinate " << varied);
    HeuristicFilter filter;
    for (size_t call = 0; call < spikeCase.received.size(); ++call) {
      const auto timestamp = static_cast<std::int64_t>(call + 1);
      const GazeCoordinates published =
          GetGazeCoordinates(filter.Apply(Sample(timestamp, varied, spikeCase.received[call])));
      for (int c = 0; c < GazeCoordinates::kCount; ++c) {
        const double expected = c == varied ? spikeCase.published[call] : call < 2 ? 0 : kSteady;
        EXPECT_EQ(published.values[c], expected) << "call " << call + 1 << ", coordinate " << c;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, HeuristicFilterSpikes, ::testing::ValuesIn(kSpikeCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(HeuristicFilter, ReturnsTheHeldSampleWithOnlyItsGazeCorrected) {
  HeuristicFilter filter;
  const GazeSampleStruct first = filter.Apply(Sample(1, 0, 100));
  EXPECT_EQ(first.timestamp, 0);
  EXPECT_EQ(first.leftEye.diameter, 0);
  EXPECT_EQ(first.planeNumber, 0);
  filter.Apply(Sample(2, 0, 100));
  filter.Apply(Sample(3, 0, 300));  // a spike, corrected on the way out
  filter.Apply(Sample(4, 0, 100));

  const GazeSampleStruct spike = filter.Apply(Sample(5, 0, 100));
  const GazeSampleStruct received = Sample(3, 0, 300);
  EXPECT_EQ(spike.timestamp, 3);
  EXPECT_EQ(spike.leftEye.gazeX, 100);
  EXPECT_EQ(spike.leftEye.gazeY, kSteady);
  EXPECT_EQ(spike.leftEye.diameter, received.leftEye.diameter);
  EXPECT_EQ(spike.rightEye.eyePositionZ, received.rightEye.eyePositionZ);
  EXPECT_EQ(spike.planeNumber, received.planeNumber);
}

}  // namespace
}  // namespace tiravo
