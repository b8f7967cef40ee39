// The gaze filter through the library: what tr_GetSample returns with the
// filter on and off, and how tr_ConfigureFilter and the connection affect it.
// The simulator's own stream is switched off; the test sends each sample
// itself, so that every published value is known.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "log_file.h"
#include "simulator_fixture.h"
#include "temp_dir.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// A fixation both eyes rest on, and a one-sample spike of the left X.
constexpr double kFixationX = 500;
constexpr double kSpikeX = 800;

class FilterThroughLibrary : public SimulatorTest {
 protected:
  void SetUp() override {
    tr_DisableGazeDataFilter();
    ASSERT_EQ(tr_Log("DISABLE API FUNCTIONALITY: RAW_DATA_STREAMING"), RC_SUCCESS);
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.device = sim::DeviceKind::Quova;  // samples of gaze and diameters only
    StartSimulator(config);
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  void TearDown() override {
    SimulatorTest::TearDown();
    tr_DisableGazeDataFilter();
    tr_Log("ENABLE API FUNCTIONALITY: RAW_DATA_STREAMING");
  }

  // Sends one binocular sample and returns its timestamp. Timestamps grow
  // over the whole process, as the filter state lives as long as the library.
  std::int64_t SendSample(double leftX) {
    static std::int64_t timestamp = 1'000'000;
    timestamp += 2000;
    simulator().sendRaw("ET_SPL " + std::to_string(timestamp) + " b " + std::to_string(leftX) +
                        " " + std::to_string(kFixationX + 10) + " 400 400 3.5 3.5 3.5 3.5\n");
    return timestamp;
  }

  // The polled sample once it is the one with this timestamp (waiting at
  // most two seconds for the receive thread).
  static std::optional<GazeSampleStruct> PolledSample(std::int64_t timestamp) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    GazeSampleStruct sample{};
    while (std::chrono::steady_clock::now() < deadline) {
      tr_GetSample(&sample);  // 2 for a sample polled before; the record is filled all the same
      if (sample.timestamp == timestamp) return sample;
      std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
  }

  // Sends a fixation with a spike in it. Returns the left X published for the
  // spike's sample: the spike itself unfiltered, the fixation when filtered.
  // A filtered sample is published two samples late.
  std::optional<double> PublishedSpike(bool filtered) {
    for (int i = 0; i < 3; ++i) SendSample(kFixationX);  // flushes samples the filter held
    const std::int64_t spike = SendSample(kSpikeX);
    if (filtered) {
      SendSample(kFixationX);
      SendSample(kFixationX);
    }
    const std::optional<GazeSampleStruct> sample = PolledSample(spike);
    if (!sample) return std::nullopt;
    EXPECT_EQ(sample->leftEye.diameter, 3.5);
    return sample->leftEye.gazeX;
  }
};

TEST_F(FilterThroughLibrary, PolledSamplesAreFilteredOnlyWhileSwitchedOn) {
  EXPECT_EQ(PublishedSpike(false), kSpikeX);
  EXPECT_EQ(tr_EnableGazeDataFilter(), RC_SUCCESS);
  EXPECT_EQ(PublishedSpike(true), kFixationX);
  EXPECT_EQ(tr_DisableGazeDataFilter(), RC_SUCCESS);
  EXPECT_EQ(PublishedSpike(false), kSpikeX);
}

struct ConfigureCase {
  const char* name;
  int kind;
  std::vector<int> parameters;  // empty: a null block
  int result;
  bool filteredAfter;
};

void PrintTo(const ConfigureCase& c, std::ostream* os) { *os << c.name; }

class FilterConfigurationThroughLibrary : public FilterThroughLibrary,
                                          public ::testing::WithParamInterface<ConfigureCase> {};

TEST_P(FilterConfigurationThroughLibrary, AcceptedKindsSwitchFilteringOff) {
  const ConfigureCase& c = GetParam();
  ASSERT_EQ(tr_EnableGazeDataFilter(), RC_SUCCESS);
  std::vector<int> block = c.parameters;
  EXPECT_EQ(tr_ConfigureFilter(c.kind, block.empty() ? nullptr : block.data()), c.result);
  EXPECT_EQ(PublishedSpike(c.filteredAfter), c.filteredAfter ? kFixationX : kSpikeX);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FilterConfigurationThroughLibrary,
    ::testing::Values(ConfigureCase{"Kind0", 0, {30, 0, 8, 100}, RC_SUCCESS, false},
                      ConfigureCase{"Kind1", 1, {120, 40}, RC_SUCCESS, false},
                      ConfigureCase{"Kind2", 2, {1}, RC_SUCCESS, false},
                      ConfigureCase{"Kind5", 5, {120, 40}, RC_NO_VALID_DATA, true},
                      ConfigureCase{"NullBlock", 1, {}, RC_WRONG_PARAMETER, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The switch needs no connection and outlives it; configuring needs one.
TEST_F(FilterThroughLibrary, WithoutConnectionConfiguringGives101AndChangesNothing) {
  tr_Disconnect();
  EXPECT_EQ(tr_EnableGazeDataFilter(), RC_SUCCESS);
  int block[] = {120, 40};
  EXPECT_EQ(tr_ConfigureFilter(1, block), RC_NOT_CONNECTED);
  ASSERT_EQ(Connect(), RC_SUCCESS);
  EXPECT_EQ(PublishedSpike(true), kFixationX);
}

// The configuration call's start line carries its older name.
TEST(FilterApiLog, StartLinesOfTheFilterFunctions) {
  TempDir dir;
  const std::string path = dir.File("filter.log");
  ASSERT_EQ(tr_SetLogger(2, path.c_str()), RC_SUCCESS);
  int block[] = {1};
  EXPECT_EQ(tr_EnableGazeDataFilter(), RC_SUCCESS);
  EXPECT_EQ(tr_DisableGazeDataFilter(), RC_SUCCESS);
  EXPECT_EQ(tr_ConfigureFilter(2, block), RC_NOT_CONNECTED);
  EXPECT_EQ(ReadLogTexts(path),
            (std::vector<std::string>{
                "Tiravo API ApiLogger - Status: 2", "Start tr_EnableGazeDataFilter Function",
                "Start tr_DisableGazeDataFilter Function", "Start tr_SetRawDataFilter Function"}));
}

}  // namespace
}  // namespace tiravo::test
