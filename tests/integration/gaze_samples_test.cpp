// Gaze samples through the library: decoding by device kind and server
// version as a caller sees it, rejected datagrams, the two polling getters
// and the estimated server time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gaze_fixture.h"

namespace tiravo::test {
namespace {

// Every value of a sample that carries nothing: -1.0, plane -1.
GazeSampleStruct EmptySample(std::int64_t timestamp) {
  const EyeValueStruct none{-1, -1, -1, -1, -1, -1};
  return GazeSampleStruct{timestamp, none, none, -1};
}

// Compares value by value instead of byte by byte, so a failure names the member that differs, and
// the trace adds the eye it belongs to.
void ExpectSameSample(const GazeSampleStruct& actual, const GazeSampleStruct& expected) {
  EXPECT_EQ(actual.timestamp, expected.timestamp);
  EXPECT_EQ(actual.planeNumber, expected.planeNumber);
  const auto eye = [](const char* side, const EyeValueStruct& a, const EyeValueStruct& e) {
    SCOPED_TRACE(side);
    EXPECT_DOUBLE_EQ(a.gazeX, e.gazeX);
    EXPECT_DOUBLE_EQ(a.gazeY, e.gazeY);
    EXPECT_DOUBLE_EQ(a.diameter, e.diameter);
    EXPECT_DOUBLE_EQ(a.eyePositionX, e.eyePositionX);
    EXPECT_DOUBLE_EQ(a.eyePositionY, e.eyePositionY);
    EXPECT_DOUBLE_EQ(a.eyePositionZ, e.eyePositionZ);
  };
  eye("left", actual.leftEye, expected.leftEye);
  eye("right", actual.rightEye, expected.rightEye);
}

// One row of the decoding table. Device and version configure the simulator, the datagram is sent
// unchanged, and expect sets only the values that this datagram fills. All others stay at -1, so a
// value decoded where none belongs fails the case too.
struct WireCase {
  const char* name;
  sim::DeviceKind device;
  sim::ServerVersion version;
  std::string datagram;
  std::function<void(GazeSampleStruct&)> expect;  // applied to EmptySample
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a case fails.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

// Left X, right X, left Y, right Y, ... of a LYN sample of both eyes, with
// the "%PD" validity to append.
const std::string kLynBoth =
    "ET_SPL 5000 b 100 110 200 210 3 4 5 6 10 11 20 21 600 610 320 336 160 176 2.5 2.75 ";

// The values come in pairs, left before right: 100 and 110 are the gaze X, 200 and 210 the gaze Y,
// 10 to 610 the eye positions. The 3 4 5 6 and the 320 to 176 in between appear nowhere in the
// sample. Only the diameters depend on the validity digit: a "1" gives 2.5 and 0.0 at version
// 2.10.4, but 2.5 and 2.75 at 2.10.3.
void LynBothValues(GazeSampleStruct& s, double leftDiameter, double rightDiameter) {
  s.leftEye = {100, 200, leftDiameter, 10, 20, 600};
  s.rightEye = {110, 210, rightDiameter, 11, 21, 610};
}

const std::vector<WireCase>& WireCases() {
  static const std::vector<WireCase> cases = {
      {"LynLeftEyeOnly",
       sim::DeviceKind::Lyn,
       {2, 11, 3},
       "ET_SPL 1000 l 100 200 7 8 10 20 600 3.5 3.25 3\n",
       [](GazeSampleStruct& s) {
         // With one eye each field has a single value: 100 200 is the gaze, 7 8 is skipped, 10 20
         // 600 is the position. The right eye's gaze and position stay at -1.
         s.leftEye = {100, 200, 3.5, 10, 20, 600};
         s.rightEye.diameter = 3.25;  // both diameters come from "%PD"
       }},
      {"LynValidityPerEyeFrom2104",
       sim::DeviceKind::Lyn,
       {2, 10, 4},
       kLynBoth + "1",
       [](GazeSampleStruct& s) { LynBothValues(s, 2.5, 0.0); }},
      {"LynValidityOnlyNoneOrAllBefore2104",
       sim::DeviceKind::Lyn,
       {2, 10, 3},
       kLynBoth + "1",
       [](GazeSampleStruct& s) { LynBothValues(s, 2.5, 2.75); }},
      {"QuovaHasNoEyePositions",
       sim::DeviceKind::Quova,
       {2, 11, 3},
       "ET_SPL 5000 b 1 2 3 4 5 6 7 8",
       [](GazeSampleStruct& s) {
         // The same pairing as for Lyn, but with 7 and 8 left over and nothing to fill the
         // positions, which stay at -1.
         s.leftEye.gazeX = 1;
         s.rightEye.gazeX = 2;
         s.leftEye.gazeY = 3;
         s.rightEye.gazeY = 4;
         s.leftEye.diameter = 5;
         s.rightEye.diameter = 6;
       }},
      {"OrmPlaneThree",
       sim::DeviceKind::Orm,
       {2, 11, 3},
       "ET_SPL 5000 l 1 2 3 4 3",
       [](GazeSampleStruct& s) {
         // The 4 leaves no trace in the sample; the last 3 is the plane.
         s.leftEye.gazeX = 1;
         s.leftEye.gazeY = 2;
         s.leftEye.diameter = 3;
         s.planeNumber = 3;
       }},
      {"NoxPlaneNotRead",
       sim::DeviceKind::Nox,
       {2, 11, 3},
       "ET_SPL 5000 r 1 2 3 4 3",
       [](GazeSampleStruct& s) {
         // The layout of the Orm case for the right eye: the trailing 3 is present, yet the plane
         // must stay at -1.
         s.rightEye.gazeX = 1;
         s.rightEye.gazeY = 2;
         s.rightEye.diameter = 3;
       }},
  };
  return cases;
}

class SampleWireThreads : public ScriptedGazePeer,
                          public ::testing::WithParamInterface<WireCase> {};

TEST_P(SampleWireThreads, CallerSeesTheSampleDecodedForItsDevice) {
  const WireCase& c = GetParam();
  ConnectScripted(c.device, c.version);
  Send(c.datagram);
  GazeSampleStruct sample{};
  ASSERT_TRUE(PollNewSample(sample));
  // The time stamp is taken over from the received sample, so this comparison is about the eyes
  // and the plane. The polling tests below check time stamps.
  GazeSampleStruct expected = EmptySample(sample.timestamp);
  c.expect(expected);
  ExpectSameSample(sample, expected);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Devices, SampleWireThreads, ::testing::ValuesIn(WireCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

class SamplePollingThreads : public ScriptedGazePeer {};

// Atomic because the library calls the callback on a thread of its own while the test reads the
// count.
std::atomic<int> callbackCalls{0};
void TR_API CountSample(GazeSampleStruct) { ++callbackCalls; }

TEST_F(SamplePollingThreads, RejectedDatagramsChangeNothingAndCallNoCallback) {
  ConnectScripted();
  tr_SetSampleCallback(CountSample);
  Send("ET_SPL 100 l 10 20 3 4");
  GazeSampleStruct sample{};
  ASSERT_TRUE(PollNewSample(sample));
  // The getter can return the sample before the callback has run. The count must have settled at 1
  // before the rejected datagrams go out, or a late first call could not be told from a wrong one.
  ASSERT_TRUE(Eventually([] { return callbackCalls == 1; }));

  // One datagram for each reason: time stamp 0, an unknown eye letter, and too few values for two
  // eyes.
  for (const char* rejected : {"ET_SPL 0 l 1 2 3 4", "ET_SPL 200 x 1 2 3 4",
                               "ET_SPL 300 b 1 2 3"}) {  // the last one is short
    // The marker is an event, not a sample, so waiting for it leaves the state of tr_GetSample as
    // it was.
    ASSERT_TRUE(SendAndWaitUntilHandled(rejected)) << rejected;
  }
  EXPECT_EQ(tr_GetSample(&sample), RC_NO_VALID_DATA);
  EXPECT_EQ(sample.timestamp, 100);
  EXPECT_DOUBLE_EQ(sample.leftEye.gazeX, 10);
  std::this_thread::sleep_for(50ms);  // time for a delivery that must not come
  EXPECT_EQ(callbackCalls, 1);
}

TEST_F(SamplePollingThreads, EachGetterReportsANewSampleOnceAndWritesTheSameRecordAfter) {
  // Each test runs in a process of its own: nothing was decoded before.
  GazeSampleStruct untouched{};
  // A value the library would not write by itself: if 77 is still there, the getter left the
  // record alone.
  untouched.timestamp = 77;
  EXPECT_EQ(tr_GetSample(&untouched), RC_NOT_CONNECTED);
  ConnectScripted();
  EXPECT_EQ(tr_GetSample(&untouched), RC_NO_VALID_DATA);
  EXPECT_EQ(untouched.timestamp, 77);
  EXPECT_EQ(tr_GetSample(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_GetSample32(nullptr), RC_WRONG_PARAMETER);

  Send("ET_SPL 1000 r 10 20 3 4");
  GazeSampleStruct sample{};
  ASSERT_TRUE(PollNewSample(sample));  // 1
  GazeSampleStruct again{};
  // With nothing new the getter still fills the record with the last sample. The record starts
  // zeroed, so equal bytes prove that it was written.
  EXPECT_EQ(tr_GetSample(&again), RC_NO_VALID_DATA);
  EXPECT_EQ(std::memcmp(&again, &sample, sizeof sample), 0);

  GazeSample32Struct sample32{};
  EXPECT_EQ(tr_GetSample32(&sample32), RC_SUCCESS);  // its own last time
  EXPECT_EQ(sample32.timestamp, 1000.0);
  EXPECT_DOUBLE_EQ(sample32.rightEye.gazeX, 10);
  EXPECT_EQ(sample32.planeNumber, -1);
  EXPECT_EQ(tr_GetSample32(&sample32), RC_NO_VALID_DATA);

  Send("ET_SPL 2000 r 11 21 3 4");
  ASSERT_TRUE(Eventually([&] { return tr_GetSample32(&sample32) == RC_SUCCESS; }));
  EXPECT_EQ(sample32.timestamp, 2000.0);
  // The 32-bit getter has already taken sample 2000, and it is still new to this one.
  EXPECT_EQ(tr_GetSample(&sample), RC_SUCCESS);
  EXPECT_EQ(sample.timestamp, 2000);
}

TEST_F(SamplePollingThreads, TimestampAbove2To53IsTheNearestDoubleIn32BitRecord) {
  ConnectScripted();
  Send("ET_SPL 9007199254740993 l 10 20 3 4");  // 2^53 + 1
  GazeSampleStruct sample{};
  ASSERT_TRUE(PollNewSample(sample));
  EXPECT_EQ(sample.timestamp, 9007199254740993);
  GazeSample32Struct sample32{};
  ASSERT_EQ(tr_GetSample32(&sample32), RC_SUCCESS);
  // The 32-bit record holds the time as a double. 2^53 + 1 lies halfway between the doubles ending
  // in 992 and 994, and the tie goes to the even one, 992.
  EXPECT_EQ(sample32.timestamp, 9007199254740992.0);
}

TEST_F(SamplePollingThreads, CurrentTimestampRunsOnFromTheNewestSample) {
  int64_t now = 0;
  EXPECT_EQ(tr_GetCurrentTimestamp(&now), RC_NOT_CONNECTED);
  ConnectScripted();
  EXPECT_EQ(tr_GetCurrentTimestamp(nullptr), RC_WRONG_PARAMETER);
  // No sample since load: the value runs, but carries no server time.
  EXPECT_EQ(tr_GetCurrentTimestamp(&now), RC_NO_VALID_DATA);

  constexpr int64_t kSampleTime = 5'000'000'000;
  Send("ET_SPL " + std::to_string(kSampleTime) + " l 10 20 3 4");
  GazeSampleStruct sample{};
  ASSERT_TRUE(PollNewSample(sample));
  // The receive thread restarts the clock just after it publishes the sample.
  ASSERT_TRUE(Eventually([&] { return tr_GetCurrentTimestamp(&now) == RC_SUCCESS; }));
  EXPECT_GE(now, kSampleTime);
  // The lower bound shows that the clock starts at the sample's time; the upper one leaves wide
  // room for a slow machine.
  EXPECT_LT(now, kSampleTime + 60'000'000);
  std::this_thread::sleep_for(5ms);
  int64_t later = 0;
  ASSERT_EQ(tr_GetCurrentTimestamp(&later), RC_SUCCESS);
  EXPECT_GT(later, now);
}

}  // namespace
}  // namespace tiravo::test
