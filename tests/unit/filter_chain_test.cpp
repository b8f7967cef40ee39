/*
 * Drives the filter chain alone, inside the sample path and through its configuration call. The
 * first tests feed a fixed gaze path and compare the chain with the heuristic filter followed by
 * the fixation average, including the two records held back at the start. The sample path test
 * sends text messages and reads both the decoded and the published sample. The configuration tests
 * share the library's one configuration, so known values are put back before a case is tried.
 */
#include "filters/filter_chain.h"

#include <gtest/gtest.h>

#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "state/library_state.h"
#include "filters/filter_configuration.h"
#include "gaze/samples.h"

namespace tiravo {
namespace {

// Gaze with a fixation, a one-sample spike, a small drift and a saccade.
std::vector<GazeSampleStruct> GazePath() {
  // The 800 leaves and returns within one sample. The 530 is within 40 of the running average and
  // is averaged in, while 900 is farther off and starts a new average.
  const double leftX[] = {500, 502, 504, 800, 506, 508, 530, 532, 900, 902, 901, 903, 904, 905};
  std::vector<GazeSampleStruct> path;
  std::int64_t timestamp = 1000;
  for (double x : leftX) {
    GazeSampleStruct sample{};
    // The time is advanced before it is stored, so the samples carry 3000, 5000, 7000 and so on,
    // and none has the timestamp 0 of the chain's first record.
    sample.timestamp = timestamp += 2000;
    SetGazeCoordinates(sample, {{x, 400, x + 10, 400}});
    sample.leftEye.diameter = sample.rightEye.diameter = 3.5;
    path.push_back(sample);
  }
  return path;
}

// The filters keep state between samples, so each order needs its own pair of filters and must see
// the whole path.
TEST(FilterChain, RemovesSpikesBeforeAveraging) {
  FilterChain chain;
  HeuristicFilter heuristic;
  FixationAverageFilter fixationAverage;
  HeuristicFilter heuristicLast;
  FixationAverageFilter fixationAverageFirst;
  bool ordersDiffer = false;
  for (const GazeSampleStruct& sample : GazePath()) {
    const GazeSampleStruct published = chain.Apply(sample);
    const GazeSampleStruct expected = fixationAverage.Apply(heuristic.Apply(sample));
    const GazeSampleStruct otherOrder = heuristicLast.Apply(fixationAverageFirst.Apply(sample));
    EXPECT_EQ(published.timestamp, expected.timestamp);
    EXPECT_EQ(published.leftEye.gazeX, expected.leftEye.gazeX) << "at " << sample.timestamp;
    EXPECT_EQ(published.rightEye.gazeX, expected.rightEye.gazeX) << "at " << sample.timestamp;
    ordersDiffer = ordersDiffer || published.leftEye.gazeX != otherOrder.leftEye.gazeX;
  }
  // If no sample gave another left X in the opposite order, the comparisons above would pass for
  // either order.
  EXPECT_TRUE(ordersDiffer) << "the path must tell the two orders apart";
}

// With two samples held back, the third call returns path[0]. Its 500 is more than 40 from the
// averages' starting value 0, so it comes out unaveraged.
TEST(FilterChain, FirstTwoRecordsAfterLoadAreZeroThenTheFirstSample) {
  FilterChain chain;
  const std::vector<GazeSampleStruct> path = GazePath();
  EXPECT_EQ(chain.Apply(path[0]).timestamp, 0);
  EXPECT_EQ(chain.Apply(path[1]).leftEye.gazeX, 0);
  const GazeSampleStruct first = chain.Apply(path[2]);
  EXPECT_EQ(first.timestamp, path[0].timestamp);
  EXPECT_EQ(first.leftEye.gazeX, path[0].leftEye.gazeX) << "a jump from the zero averages";
}

// In the sample path: what callers get is filtered, while the newest decoded
// sample, which the raw-gaze AOI test reads, keeps the gaze as received.
TEST(FilterChainInSamplePath, PublishedSampleIsFilteredWhileTheRawAoiInputIsNot) {
  State().tracker.deviceKind = 3;  // samples of gaze and diameters only
  SetFilterEnabled(true);
  std::int64_t timestamp = 5'000'000;
  const auto send = [&timestamp](double leftX) {
    timestamp += 2000;
    const std::string text = "ET_SPL " + std::to_string(timestamp) + " b " + std::to_string(leftX) +
                             " 510 400 400 3.5 3.5 3.5 3.5";
    HandleSampleMessage(text, text.size());
    return timestamp;
  };
  const auto published = [] {
    std::lock_guard lock(SampleCallbackStore().store.lock());
    return SampleCallbackStore().store.record();
  };
  // These carry 5002000, 5004000 and 5006000 and the spike 5008000, so the spike's arrival
  // publishes the record of 5004000. Two more samples bring out the spike's own record, with 500
  // in place of 800.
  for (int i = 0; i < 3; ++i) send(500);
  const std::int64_t spike = send(800);
  EXPECT_EQ(GetDecodedSample().leftEye.gazeX, 800);
  EXPECT_EQ(GetDecodedSample().timestamp, spike);
  EXPECT_EQ(published().timestamp, spike - 4000) << "the chain holds two samples back";
  send(500);
  send(500);
  EXPECT_EQ(published().timestamp, spike);
  EXPECT_EQ(published().leftEye.gazeX, 500);
  SetFilterEnabled(false);
  State().tracker.deviceKind = 0;
}

// The configuration and the switch are the library's; each test leaves them
// in a known state: all values set once, filtering on.
class FilterConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override { SetKnownState(); }
  void TearDown() override { SetFilterEnabled(false); }

  // Kind 0 goes last because an accepted call also stores its kind, and kind 1 overwrites A and B:
  // A becomes 120, then 30. E = 40 and L = 1 stay from the earlier calls. Filtering is switched on
  // at the end since an accepted call switches it off.
  static void SetKnownState() {
    const int kindTwo[] = {120, 40};
    const int kindOne[] = {1};
    const int kindFour[] = {30, 6, 8, 100};
    ASSERT_EQ(ConfigureFilter(1, kindTwo), RC_SUCCESS);
    ASSERT_EQ(ConfigureFilter(2, kindOne), RC_SUCCESS);
    ASSERT_EQ(ConfigureFilter(0, kindFour), RC_SUCCESS);
    SetFilterEnabled(true);
  }

  // The state after SetKnownState. The buffer size is A + B = 30 + 6 = 36.
  static constexpr FilterConfiguration kBefore{.kind = 0,
                                               .valueA = 30,
                                               .valueB = 6,
                                               .valueC = 8.0,
                                               .valueD = 100.0,
                                               .fifthValue = 20.0,
                                               .flag = false,
                                               .valueE = 40,
                                               .valueL = 1,
                                               .sampleBufferEntries = 36};
};

struct ConfigurationCase {
  const char* name;
  int kind;
  std::vector<int> parameters;  // empty: a null block
  int result;
  bool enabledAfter;
  FilterConfiguration after;
};

FilterConfiguration Changed(FilterConfiguration values, void (*change)(FilterConfiguration&)) {
  change(values);
  return values;
}

TEST_F(FilterConfigurationTest, EachKindStoresItsValuesAndSwitchesFilteringOff) {
  const FilterConfiguration before = kBefore;
  using Values = FilterConfiguration&;
  // clang-format off
  const ConfigurationCase cases[] = {
      {"kind 0", 0, {7, 3, 9, 11}, RC_SUCCESS, false, Changed(before, [](Values v) {
         v.valueA = 7; v.valueB = 3; v.valueC = 9.0; v.valueD = 11.0;
         v.sampleBufferEntries = 10; })},
      {"kind 1 sets B to 0 and keeps C and D", 1, {50, 60}, RC_SUCCESS, false,
       Changed(before, [](Values v) {
         v.kind = 1; v.valueA = 50; v.valueB = 0; v.valueE = 60; v.sampleBufferEntries = 50; })},
      {"kind 2", 2, {5}, RC_SUCCESS, false, Changed(before, [](Values v) {
         v.kind = 2; v.valueL = 5; })},
      {"kind 0 sizes without overflow", 0, {INT_MAX, INT_MAX, 0, 0}, RC_SUCCESS, false,
       Changed(before, [](Values v) {
         // 2 * 2147483647 = 4294967294 does not fit a 32-bit int, so the expected size is computed
         // as a long long.
         v.valueA = INT_MAX; v.valueB = INT_MAX; v.valueC = 0.0; v.valueD = 0.0;
         v.sampleBufferEntries = 2LL * INT_MAX; })},
      {"kind 0 negative size holds nothing", 0, {-5, 2, 0, 0}, RC_SUCCESS, false,
       Changed(before, [](Values v) {
         // -5 + 2 = -3, which is held at 0.
         v.valueA = -5; v.valueB = 2; v.valueC = 0.0; v.valueD = 0.0;
         v.sampleBufferEntries = 0; })},
      {"other kind is only stored", 5, {1, 2}, RC_NO_VALID_DATA, true,
       Changed(before, [](Values v) { v.kind = 5; })},
      {"negative kind with a null block is only stored", -1, {}, RC_NO_VALID_DATA, true,
       Changed(before, [](Values v) { v.kind = -1; })},
      {"null block for kind 0 changes nothing", 0, {}, RC_WRONG_PARAMETER, true, before},
      {"null block for kind 1 changes nothing", 1, {}, RC_WRONG_PARAMETER, true, before},
      {"null block for kind 2 changes nothing", 2, {}, RC_WRONG_PARAMETER, true, before},
  };
  // clang-format on
  for (const ConfigurationCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetKnownState();
    // A failed ASSERT in SetKnownState leaves only that function, so the state is compared here
    // before the case is judged.
    ASSERT_EQ(CurrentFilterConfiguration(), before);
    // data() of an empty vector need not be null, so the null block is passed explicitly.
    const int* block = c.parameters.empty() ? nullptr : c.parameters.data();
    EXPECT_EQ(ConfigureFilter(c.kind, block), c.result);
    EXPECT_EQ(IsFilterEnabled(), c.enabledAfter);
    EXPECT_EQ(CurrentFilterConfiguration(), c.after);
  }
}

}  // namespace
}  // namespace tiravo
