// The simulated person's free viewing and the blinks and lost eyes at set
// rates, on the engine without sockets over simulated minutes.
#include <algorithm>
#include <cmath>

#include "raw_udp_client.h"

namespace tiravo::sim::test {
namespace {

struct GazeSample {
  std::int64_t timeUs = 0;
  bool leftFound = false;
  bool rightFound = false;
  double x = 0.0;  // the left eye's, else the right eye's
  double y = 0.0;
};

// `seconds` of 250 Hz samples "%TU %ET %SX %SY" of a binocular tracker that
// reports the true gaze.
std::vector<GazeSample> run(EngineSettings settings, int seconds) {
  settings.gazeError = GazeError::none();
  CommandEngine engine(settings);
  std::vector<std::string> out;
  engine.handleDatagram("ET_FRM \"%TU %ET %SX %SY\"\n", out);
  engine.handleDatagram("ET_STR\n", out);
  for (std::int64_t frame = 1; frame <= seconds * 250; ++frame)
    engine.trackFrame(frame * 4000, out);
  std::vector<GazeSample> samples;
  for (const std::string& datagram : out) {
    const auto tokens = splitTokens(datagram);
    if (tokens.size() != 7 || tokens[0] != "ET_SPL") continue;
    GazeSample sample;
    sample.timeUs = std::stoll(tokens[1]);
    const double leftX = std::stod(tokens[3]), rightX = std::stod(tokens[4]);
    const double leftY = std::stod(tokens[5]), rightY = std::stod(tokens[6]);
    sample.leftFound = leftX != 0.0 || leftY != 0.0;
    sample.rightFound = rightX != 0.0 || rightY != 0.0;
    sample.x = sample.leftFound ? leftX : rightX;
    sample.y = sample.leftFound ? leftY : rightY;
    samples.push_back(sample);
  }
  return samples;
}

// Which ninth of the 1920 x 1080 screen a point is in (0 top left, 4 the
// centre, 8 bottom right).
int regionOf(const GazeSample& sample) {
  const int column = std::clamp(static_cast<int>(sample.x / (1920.0 / 3)), 0, 2);
  const int row = std::clamp(static_cast<int>(sample.y / (1080.0 / 3)), 0, 2);
  return row * 3 + column;
}

// A gaze-contingent experiment waits for the gaze in a centre AOI (a fifth
// of the screen each way): the person comes back to it within a few
// seconds, again and again, and visits every region of the screen.
TEST(PersonModel, VisitsTheCentreWithinSecondsAndEveryRegionOfTheScreen) {
  for (const std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    const auto samples = run({.seed = seed}, 120);
    ASSERT_EQ(samples.size(), 120u * 250);
    std::int64_t lastInCentre = 0;
    std::int64_t longestAway = 0;
    std::array<std::int64_t, 9> firstVisit;
    firstVisit.fill(-1);
    for (const GazeSample& sample : samples) {
      if (!sample.leftFound && !sample.rightFound) continue;
      if (std::fabs(sample.x - 960.0) < 192.0 && std::fabs(sample.y - 540.0) < 108.0) {
        longestAway = std::max(longestAway, sample.timeUs - lastInCentre);
        lastInCentre = sample.timeUs;
      }
      std::int64_t& first = firstVisit[static_cast<std::size_t>(regionOf(sample))];
      if (first < 0) first = sample.timeUs;
    }
    longestAway = std::max(longestAway, samples.back().timeUs - lastInCentre);
    EXPECT_LE(longestAway, 8'000'000) << "microseconds without the centre";
    for (std::size_t region = 0; region < firstVisit.size(); ++region) {
      EXPECT_GE(firstVisit[region], 0) << "region " << region << " never visited";
      EXPECT_LE(firstVisit[region], 30'000'000) << "region " << region;
    }
  }
}

// Events: runs of samples without both eyes (blinks) or without exactly one (losses).
struct EyeEvents {
  int blinks = 0;
  int losses = 0;
  int closedSamples = 0;
};

EyeEvents countEvents(const std::vector<GazeSample>& samples) {
  EyeEvents events;
  bool blinking = false;
  bool losing = false;
  for (const GazeSample& sample : samples) {
    const bool blink = !sample.leftFound && !sample.rightFound;
    const bool loss = sample.leftFound != sample.rightFound;
    events.closedSamples += blink ? 1 : 0;
    if (blink && !blinking) ++events.blinks;
    if (loss && !losing) ++events.losses;
    blinking = blink;
    losing = loss;
  }
  return events;
}

TEST(PersonModel, BlinksAndLosesEyesAtTheRatesGivenAndRepeatsWithItsSeed) {
  EngineSettings settings{.seed = 3};
  settings.eyeLosses = {.blinksPerMinute = 30.0, .lossesPerMinute = 12.0};
  const auto samples = run(settings, 600);
  EXPECT_EQ(samples.size(), run(settings, 600).size());
  const EyeEvents events = countEvents(samples);
  // 300 blinks and 120 losses expected in ten minutes (Poisson: within a few
  // standard deviations); a loss that meets a blink may show as two.
  EXPECT_GT(events.blinks, 240);
  EXPECT_LT(events.blinks, 360);
  EXPECT_GT(events.losses, 80);
  EXPECT_LT(events.losses, 180);
  // A blink closes both eyes for 100 to 300 ms: 200 ms on average.
  EXPECT_NEAR(events.closedSamples / 250.0 / events.blinks, 0.2, 0.03);

  // No blinks at all: the person's own stop too.
  settings.eyeLosses = {.blinksPerMinute = 0.0, .lossesPerMinute = 0.0};
  EXPECT_EQ(countEvents(run(settings, 120)).blinks, 0);
  // Without a rate the person blinks by itself, now and then.
  EXPECT_GT(countEvents(run({.seed = 3}, 120)).blinks, 10);
}

}  // namespace
}  // namespace tiravo::sim::test
