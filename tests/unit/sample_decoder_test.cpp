// Sample decoding by device kind and server version, straight through the
// decoder, and the decoded sample store on the receive thread's side.
#include "gaze/sample_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "gaze/samples.h"
#include "link/system_info.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

using Result = SampleDecodeResult;

// Connects the library state to a server of this kind and version, so the
// rules come from the same version gate that the receive thread uses.
SampleFormatRules RulesOf(int deviceKind, int major, int minor, int build) {
  // This writes to the process-wide library state and leaves it set, so a test may call the
  // function just to choose the tracker that later calls see.
  TrackerInformation& tracker = State().tracker;
  tracker.deviceKind = deviceKind;
  tracker.StoreServerVersion(major, minor, build);
  return CurrentSampleFormatRules();
}

// Rows brace-initialise it in this order: {2, 10, 4} is major 2, minor 10, build 4.
struct Version {
  int major, minor, build;
};

// One row of the decode table. A row whose text is rejected has a null `expect`, which tells the
// test to look for an untouched record.
struct DecodeCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the table and made of
  // characters that gtest accepts there.
  const char* name;
  int deviceKind;
  Version version;
  std::string text;
  Result result;
  // Turns the reset record into the expected one.
  std::function<void(RawSampleRecord&)> expect;
};

// gtest finds this by argument-dependent lookup; without it a failing row would be printed as raw
// bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Uses EXPECT throughout, so one run reports each field that differs instead of stopping at the
// first.
void ExpectSameRecord(const RawSampleRecord& actual, const RawSampleRecord& expected) {
  EXPECT_EQ(actual.timestamp, expected.timestamp);
  EXPECT_EQ(actual.planeNumber, expected.planeNumber);
  // NaN is a value the server may send: expected NaN matches NaN.
  const auto same = [](double a, double e) {
    // NaN is unequal to itself, so the comparison below would fail even when both sides are NaN.
    if (std::isnan(e)) {
      EXPECT_TRUE(std::isnan(a)) << a;
    } else {
      EXPECT_DOUBLE_EQ(a, e);
    }
  };
  const auto eye = [&same](const char* side, const RawEyeValues& a, const RawEyeValues& e) {
    // Both eyes fail on the same source lines; the trace says which eye it was.
    SCOPED_TRACE(side);
    same(a.gazeX, e.gazeX);
    same(a.gazeY, e.gazeY);
    same(a.diameter, e.diameter);
    same(a.eyePositionX, e.eyePositionX);
    same(a.eyePositionY, e.eyePositionY);
    same(a.eyePositionZ, e.eyePositionZ);
    same(a.pupilPositionX, e.pupilPositionX);
    same(a.pupilPositionY, e.pupilPositionY);
  };
  eye("left", actual.leftEye, expected.leftEye);
  eye("right", actual.rightEye, expected.rightEye);
}

// Past both version gates: the validity code acts per eye and pupil positions are taken unscaled.
constexpr Version kCurrent{2, 11, 3};

// "%TU %ET %SX %SY %DX %DY %EX %EY %EZ %PX %PY %PD" for LYN; a 'b' sample
// carries left then right for each field, and "%PX"/"%PY" only then.
const std::string kLynBoth =
    "ET_SPL 5000 b 100 110 200 210 3 4 5 6 10 11 20 21 600 610 320 336 160 176 2.5 2.75 ";

// Built on the first call and kept for the rest of the process, so the returned reference stays
// valid.
const std::vector<DecodeCase>& DecodeCases() {
  static const std::vector<DecodeCase> cases = {
      {"LynLeftOnlyHasNoRightGazeAndBothPdDiameters", device_kind::kLyn, kCurrent,
       "ET_SPL 1000 l 100 200 7 8 10 20 600 3.5 3.25 3", Result::kStored,
       [](RawSampleRecord& r) {
         // A one-eye sample has no pupil position tokens. After gaze 100 200, the 7 8 are passed
         // over, 10 20 600 is the eye position, 3.5 3.25 are the two diameters and the last 3 is
         // the validity code.
         r.timestamp = 1000;
         r.leftEye.gazeX = 100;
         r.leftEye.gazeY = 200;
         r.leftEye.eyePositionX = 10;
         r.leftEye.eyePositionY = 20;
         r.leftEye.eyePositionZ = 600;
         r.leftEye.diameter = 3.5;
         r.rightEye.diameter = 3.25;
       }},
      {"LynRightOnlyFillsTheRightEye", device_kind::kLynOem, kCurrent,
       "ET_SPL 1000 r 100 200 7 8 10 20 600 3.5 3.25 3", Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 1000;
         r.rightEye.gazeX = 100;
         r.rightEye.gazeY = 200;
         r.rightEye.eyePositionX = 10;
         r.rightEye.eyePositionY = 20;
         r.rightEye.eyePositionZ = 600;
         // The eye indicator steers gaze and eye position only: the diameters come as left then
         // right even in a right-eye sample.
         r.leftEye.diameter = 3.5;
         r.rightEye.diameter = 3.25;
       }},
      {"LynBothEyesInOrderLeftThenRight", device_kind::kLyn, kCurrent, kLynBoth + "3",
       Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 5000;
         // The initialiser follows the record, not the text: gaze X and Y, diameter, eye position
         // X, Y, Z, pupil position X, Y. So 2.5 stands third here although it is read near the end
         // of the datagram.
         r.leftEye = {100, 200, 2.5, 10, 20, 600, 320, 160};
         r.rightEye = {110, 210, 2.75, 11, 21, 610, 336, 176};
       }},
      {"Validity1From2104ZeroesTheRightDiameter",
       device_kind::kLyn,
       {2, 10, 4},
       kLynBoth + "1",
       Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 5000;
         r.leftEye = {100, 200, 2.5, 10, 20, 600, 320, 160};
         // Only the diameter is cleared; gaze, eye position and pupil position of the same eye
         // keep their values.
         r.rightEye = {110, 210, 0.0, 11, 21, 610, 336, 176};
       }},
      {"Validity2From2104ZeroesTheLeftDiameter",
       device_kind::kLyn,
       {2, 10, 4},
       kLynBoth + "2",
       Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 5000;
         r.leftEye = {100, 200, 0.0, 10, 20, 600, 320, 160};
         r.rightEye = {110, 210, 2.75, 11, 21, 610, 336, 176};
       }},
      {"Validity1Before2104KeepsBothDiameters",
       device_kind::kLyn,
       {2, 10, 3},
       kLynBoth + "1",
       Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 5000;
         // One build below the gate, code 1 clears nothing, so this row and the 2.10.4 row pin the
         // boundary from both sides.
         r.leftEye = {100, 200, 2.5, 10, 20, 600, 320, 160};
         r.rightEye = {110, 210, 2.75, 11, 21, 610, 336, 176};
       }},
      {"Validity0ZeroesBothDiametersOnAnyServer",
       device_kind::kLyn,
       {2, 10, 3},
       kLynBoth + "0",
       Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 5000;
         r.leftEye = {100, 200, 0.0, 10, 20, 600, 320, 160};
         r.rightEye = {110, 210, 0.0, 11, 21, 610, 336, 176};
       }},
      {"PupilPositionsBefore2100AreDividedBy32",
       device_kind::kLyn,
       {2, 9, 9},
       kLynBoth + "3",
       Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 5000;
         // 320 / 32 = 10 and 160 / 32 = 5; for the right eye 336 / 32 = 10.5 and 176 / 32 = 5.5.
         r.leftEye = {100, 200, 2.5, 10, 20, 600, 10.0, 5.0};
         r.rightEye = {110, 210, 2.75, 11, 21, 610, 10.5, 5.5};
       }},
      {"UnreadPupilPositionsBefore2100AreDividedToo",
       device_kind::kLyn,
       {2, 9, 9},
       "ET_SPL 1000 l 100 200 7 8 10 20 600 3.5 3.25 3",
       Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 1000;
         // With no pupil position in the text the fields hold their reset value of -1, and the
         // division still runs: -1 / 32 = -0.03125.
         r.leftEye = {100, 200, 3.5, 10, 20, 600, -1.0 / 32, -1.0 / 32};
         r.rightEye.diameter = 3.25;
         r.rightEye.pupilPositionX = r.rightEye.pupilPositionY = -1.0 / 32;
       }},
      {"QuovaHasNoEyePositionsAndNoPlane", device_kind::kQuova, kCurrent,
       "ET_SPL 77 b 1 2 3 4 5 6 7 8 99 99", Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 77;
         // The pairs are left then right: 1 2 and 3 4 are gaze, 5 6 the diameters. 7 8 and the
         // surplus 99 99 leave no mark on the record, and surplus tokens are no reason to reject.
         r.leftEye.gazeX = 1;
         r.rightEye.gazeX = 2;
         r.leftEye.gazeY = 3;
         r.rightEye.gazeY = 4;
         r.leftEye.diameter = 5;
         r.rightEye.diameter = 6;
       }},
      {"OrmCarriesThePlaneNumber", device_kind::kOrm, kCurrent, "ET_SPL 77 r 1 2 3 4 3",
       Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 77;
         r.rightEye.gazeX = 1;
         r.rightEye.gazeY = 2;
         r.rightEye.diameter = 3;
         // The plane is the last token; the 4 before it is not stored.
         r.planeNumber = 3;
       }},
      {"NoxSendsAPlaneThatIsNotRead", device_kind::kNox, kCurrent, "ET_SPL 77 l 1 2 3 4 3",
       Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 77;
         // Same layout as the ORM row, but the expected plane number stays at its reset value.
         r.leftEye.gazeX = 1;
         r.leftEye.gazeY = 2;
         r.leftEye.diameter = 3;
       }},
      {"TabsAndLineFeedsSeparateAndTextReadsZero", device_kind::kCustom, kCurrent,
       "ET_SPL\t9007199254740993\tleft\n1.5 abc\n\n3 4\n", Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 9007199254740993;  // above 2^53: kept exactly
         r.leftEye.gazeX = 1.5;
         // Unlike a timestamp, a value that is not a number does not reject the sample.
         r.leftEye.gazeY = 0.0;
         // A run of separators counts as one. If the double line feed made an empty token, the 3
         // would move one place on and the diameter would not be 3.
         r.leftEye.diameter = 3;
       }},
      {"NanInfinityAndUnderflowReadAsTheyStand", device_kind::kQuova, kCurrent,
       "ET_SPL 77 l nan -Infinity 1e-400 4", Result::kStored,
       [](RawSampleRecord& r) {
         r.timestamp = 77;
         r.leftEye.gazeX = std::numeric_limits<double>::quiet_NaN();
         r.leftEye.gazeY = -std::numeric_limits<double>::infinity();
         // 1e-400 is smaller than the smallest double above zero, so it becomes 0 and is not
         // treated as an error.
         r.leftEye.diameter = 0.0;
       }},
      {"TimestampZeroIsRejected", device_kind::kLyn, kCurrent, "ET_SPL 0 l 1 2 3 4 5 6 7 8 9 1",
       Result::kBadTimestamp, nullptr},
      {"NegativeTimestampIsRejected", device_kind::kQuova, kCurrent, "ET_SPL -5 l 1 2 3 4",
       Result::kBadTimestamp, nullptr},
      {"TextTimestampIsRejected", device_kind::kQuova, kCurrent, "ET_SPL abc l 1 2 3 4",
       Result::kBadTimestamp, nullptr},
      {"EyeIndicatorXIsRejected", device_kind::kQuova, kCurrent, "ET_SPL 10 x 1 2 3 4",
       Result::kBadEyeIndicator, nullptr},
      {"OnlyTheWordIsRejected", device_kind::kQuova, kCurrent, "ET_SPL", Result::kBadTimestamp,
       nullptr},
      {"MissingEyeIndicatorIsRejected", device_kind::kQuova, kCurrent, "ET_SPL 10",
       Result::kBadEyeIndicator, nullptr},
      {"BothEyesWithOneTokenShortIsDropped", device_kind::kQuova, kCurrent,
       "ET_SPL 10 b 1 2 3 4 5 6 7", Result::kTooFewTokens, nullptr},
      {"LynWithoutValidityIsDropped", device_kind::kLyn, kCurrent, "ET_SPL 10 l 1 2 3 4 5 6 7 8 9",
       Result::kTooFewTokens, nullptr},
      {"OrmWithoutPlaneIsDropped", device_kind::kOrm, kCurrent, "ET_SPL 10 l 1 2 3 4",
       Result::kTooFewTokens, nullptr},
  };
  return cases;
}

class SampleDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SampleDecoding, DecodesByDeviceKindAndServerVersion) {
  const DecodeCase& c = GetParam();
  const SampleFormatRules rules =
      RulesOf(c.deviceKind, c.version.major, c.version.minor, c.version.build);
  DecodedSample out;
  out.record.timestamp = 424242;  // must stay when the datagram is rejected
  // The checks run in order: "ET_SPL" alone fails on the timestamp and "ET_SPL 10" on the eye
  // indicator, neither on the token count. ASSERT ends the row here if the result is wrong, before
  // the records are compared.
  ASSERT_EQ(DecodeSample(c.text, rules, out), c.result);
  // Fields that a row does not set must still hold their reset values in the decoded record.
  RawSampleRecord expected;
  if (c.expect) {
    c.expect(expected);
  } else {
    expected.timestamp = 424242;
  }
  ExpectSameRecord(out.record, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SampleDecoding, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The gates are decided when the version is stored: each version reply
// that changes the version changes them, and the end of a connection
// (unknown version) gives the gates of a server too old for both.
TEST(SampleFormatRules, FollowEachVersionReply) {
  State().tracker.deviceKind = device_kind::kLyn;
  struct Step {
    const char* reply;
    bool validityPerEye;
    bool pupilPositionsScaled;
  };
  // The versions go down as well as up, so a gate that stays on once reached would fail. 2.9.20
  // before 2.10.0 needs numeric comparison, and 3.0.0 shows that a low build does not matter under
  // a higher major version.
  const Step steps[] = {
      {"ET_INF 2.9.20", false, true},  {"ET_INF 2.10.0", false, false},
      {"ET_INF 2.10.4", true, false},  {"ET_INF 2.10.3", false, false},
      {"ET_INF 1.99.99", false, true}, {"ET_INF 3.0.0", true, false},
  };
  for (const Step& step : steps) {
    HandleSystemInfo(step.reply);
    const SampleFormatRules rules = CurrentSampleFormatRules();
    EXPECT_EQ(rules.validityPerEye, step.validityPerEye) << step.reply;
    EXPECT_EQ(rules.pupilPositionsScaled, step.pupilPositionsScaled) << step.reply;
  }
  State().ResetTrackerInformation();
  // Set again after the reset, so that the version is the only thing unknown.
  State().tracker.deviceKind = device_kind::kLyn;
  const SampleFormatRules unknown = CurrentSampleFormatRules();
  EXPECT_FALSE(unknown.validityPerEye);
  EXPECT_TRUE(unknown.pupilPositionsScaled);
}

TEST(SampleConversion, DropsThePupilPositionsAndKeepsTheRest) {
  RawSampleRecord raw;
  raw.timestamp = 12;
  // The values differ in each place, so a swapped field shows up. The 7 and 8 are the pupil
  // positions that the conversion leaves out.
  raw.leftEye = {1, 2, 3, 4, 5, 6, 7, 8};
  raw.rightEye = {11, 12, 13, 14, 15, 16, 17, 18};
  raw.planeNumber = 4;
  const GazeSampleStruct sample = ToGazeSample(raw);
  EXPECT_EQ(sample.timestamp, 12);
  EXPECT_EQ(sample.leftEye.gazeX, 1);
  EXPECT_EQ(sample.leftEye.eyePositionZ, 6);
  EXPECT_EQ(sample.rightEye.gazeX, 11);
  EXPECT_EQ(sample.rightEye.eyePositionZ, 16);
  EXPECT_EQ(sample.planeNumber, 4);
}

// ResolveSample: what a decoded sample changes besides the record, and that
// a rejected one changes nothing.
TEST(ResolveSample, SetsTheTrackedEyeOfNonLynTrackersAndKeepsTheSampleOnRejection) {
  // Called for its effect on the library state; the returned rules are not needed.
  RulesOf(device_kind::kQuova, 2, 11, 3);
  EXPECT_EQ(ResolveSample("ET_SPL 500 l 10 20 3 4"), RC_SUCCESS);
  EXPECT_EQ(State().eyeMode.trackedEye, EyeModeSetting::kLeft);
  EXPECT_EQ(State().eyeMode.binocular, 0);
  EXPECT_EQ(ResolveSample("ET_SPL 600 r 10 20 3 4"), RC_SUCCESS);
  EXPECT_EQ(State().eyeMode.trackedEye, EyeModeSetting::kRight);
  EXPECT_EQ(GetDecodedSample().rightEye.gazeX, 10);

  // Each rejected text differs from the stored sample in eye or timestamp, so a partial update
  // would show in the two checks after them.
  EXPECT_EQ(ResolveSample("ET_SPL 0 b 1 2 3 4 5 6 7 8"), 504);
  EXPECT_EQ(ResolveSample("ET_SPL 700 x 1 2 3 4"), 503);
  EXPECT_EQ(ResolveSample("ET_SPL 700 b 1 2"), static_cast<int>(Result::kTooFewTokens));
  EXPECT_EQ(State().eyeMode.trackedEye, EyeModeSetting::kRight);
  EXPECT_EQ(GetDecodedSample().timestamp, 600);

  EXPECT_EQ(ResolveSample("ET_SPL 800 b 1 2 3 4 5 6 7 8"), RC_SUCCESS);
  EXPECT_EQ(State().eyeMode.trackedEye, EyeModeSetting::kBoth);
  EXPECT_EQ(State().eyeMode.binocular, 1);

  // A LYN tracker's eye mode comes from the server's binocular replies.
  RulesOf(device_kind::kLyn, 2, 11, 3);
  EXPECT_EQ(ResolveSample("ET_SPL 900 l 1 2 3 4 5 6 7 1 1 3"), RC_SUCCESS);
  // Still kBoth from the sample at 800: the left-eye sample just resolved would have made it kLeft
  // on a non-LYN tracker.
  EXPECT_EQ(State().eyeMode.trackedEye, EyeModeSetting::kBoth);
}

}  // namespace
}  // namespace tiravo
