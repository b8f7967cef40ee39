// AOIs and the trigger port through the public API: definitions, the port
// functions, and hit detection on samples and fixations that the test sends
// itself, with a plain file as the port device.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "aoi_fixture.h"
#include "gaze_fixture.h"
#include "log_file.h"

namespace tiravo::test {
namespace {

class TriggerPort : public ::testing::Test {
 protected:
  PortFile port;
};

TEST_F(TriggerPort, DefineReleaseAndTestWithoutAConnection) {
  EXPECT_EQ(tr_DefineAOIPort(-1), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_DefineAOIPort(65536), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_DefineAOIPort(0), RC_PORT_NOT_OPENED);

  // Before any definition a release has nothing to set low.
  port.SetByte(kLpt1, 0xAA);
  EXPECT_EQ(tr_ReleaseAOIPort(), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0xAA);

  EXPECT_EQ(tr_TestTTL(256), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_TestTTL(-1), RC_WRONG_PARAMETER);
  EXPECT_EQ(port.ByteAt(), 0xAA);
  EXPECT_EQ(tr_TestTTL(255), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 255) << "no port defined: written at 0x378";
  int value = -7;
  EXPECT_EQ(tr_GetAOIOutputValue(&value), RC_NOT_CONNECTED);
  EXPECT_EQ(value, -7);

  // Another base address moves the data register.
  EXPECT_EQ(tr_DefineAOIPort(0x278), RC_SUCCESS);
  EXPECT_EQ(tr_TestTTL(9), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(0x278), 9);
  EXPECT_EQ(port.ByteAt(kLpt1), 255);

  EXPECT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 0, 10, 0, 10, 1}), RC_SUCCESS);
  EXPECT_EQ(tr_ReleaseAOIPort(), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0) << "released: lines low";
  EXPECT_EQ(tr_ClearAOI(), RC_NO_VALID_DATA) << "the release deleted the AOIs";
  port.SetByte(kLpt1, 0x55);
  EXPECT_EQ(tr_ReleaseAOIPort(), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0) << "the port object stays open: a second release writes 0 again";
}

TEST_F(TriggerPort, RefusedDefinitionsAndNullTexts) {
  struct Case {
    const char* what;
    void (*spoil)(AoiDefinitionStruct&);
  };
  const Case refused[] = {
      {"enabled 2", [](AoiDefinitionStruct& d) { d.enabled = 2; }},
      {"fixationHit 2", [](AoiDefinitionStruct& d) { d.fixationHit = 2; }},
      {"outputValue -1", [](AoiDefinitionStruct& d) { d.outputValue = -1; }},
      {"line feed in the name", [](AoiDefinitionStruct& d) { d.aoiName[1] = '\n'; }},
      {"carriage return in the name", [](AoiDefinitionStruct& d) { d.aoiName[0] = '\r'; }},
      {"quote in the name", [](AoiDefinitionStruct& d) { d.aoiName[1] = '"'; }},
      {"quote in the message", [](AoiDefinitionStruct& d) { d.outputMessage[2] = '"'; }},
      {"line feed in the message", [](AoiDefinitionStruct& d) { d.outputMessage[0] = '\n'; }},
      {"carriage return in the message", [](AoiDefinitionStruct& d) { d.outputMessage[1] = '\r'; }},
  };
  for (const Case& c : refused) {
    AoiDefinitionStruct aoi = Definition({"AB", 0, 10, 0, 10, 1, 'l', 0, "G", "msg"});
    c.spoil(aoi);
    EXPECT_EQ(tr_DefineAOI(&aoi), RC_WRONG_PARAMETER) << c.what;
  }
  EXPECT_EQ(tr_ClearAOI(), RC_NO_VALID_DATA) << "nothing was added";
  EXPECT_EQ(tr_DefineAOI(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_RemoveAOI(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_EnableAOI(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_DisableAOI(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_EnableAOIGroup(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_DisableAOIGroup(nullptr), RC_WRONG_PARAMETER);

  // The group is never sent: any text names it.
  for (const char* group : {"a\"b", "line\nfeed", "cr\r", "\"\r\n"}) {
    EXPECT_EQ(DefineAoi({"G", 0, 10, 0, 10, 1, 'l', 0, group}), RC_SUCCESS) << group;
    EXPECT_EQ(tr_DisableAOIGroup(group), RC_SUCCESS) << group;
  }
  ASSERT_EQ(tr_ClearAOI(), RC_SUCCESS);

  // Texts that fill their fields without a terminating zero are read to the
  // field's end and no further: the name is all 256 characters.
  AoiDefinitionStruct full = Definition({"", 0, 10, 0, 10, 1});
  std::memset(full.aoiName, 'n', sizeof full.aoiName);
  std::memset(full.aoiGroup, 'g', sizeof full.aoiGroup);
  std::memset(full.outputMessage, 'm', sizeof full.outputMessage);
  EXPECT_EQ(tr_DefineAOI(&full), RC_SUCCESS);
  EXPECT_EQ(tr_EnableAOI(std::string(256, 'n').c_str()), RC_SUCCESS);
  EXPECT_EQ(tr_EnableAOI(std::string(257, 'n').c_str()), RC_NO_VALID_DATA);
  EXPECT_EQ(tr_EnableAOIGroup(std::string(256, 'g').c_str()), RC_SUCCESS);
}

// A connection to a simulator that streams nothing; the test sends each
// sample and fixation itself and knows when the library has handled it.
class AoiHitThreads : public ScriptedGazePeer {
 protected:
  void SetUp() override { ConnectScripted(); }

  // A binocular sample of a Quova tracker ("%TU %ET %SX %SY %DX %DY").
  void Sample(double leftX, double leftY, double rightX = -5, double rightY = -5) {
    ++sampleTime_;
    const std::string text = "ET_SPL " + std::to_string(sampleTime_) + " b " +
                             std::to_string(leftX) + " " + std::to_string(rightX) + " " +
                             std::to_string(leftY) + " " + std::to_string(rightY) + " 3 3 3 3";
    ASSERT_TRUE(SendAndWaitUntilHandled(text));
  }
  // The same at a server time of its own (microseconds); a left diameter of
  // 0 is a left eye the server did not find (its gaze reads as sent).
  void SampleAt(long long time, double leftX, double leftY, double leftDiameter = 3) {
    const std::string text = "ET_SPL " + std::to_string(time) + " b " + std::to_string(leftX) +
                             " -5 " + std::to_string(leftY) + " -5 " +
                             std::to_string(leftDiameter) + " 3 3 3";
    ASSERT_TRUE(SendAndWaitUntilHandled(text));
  }
  void Fixation(const std::string& datagram) { ASSERT_TRUE(SendAndWaitUntilHandled(datagram)); }

  // Waits (bounded) until the simulator holds `expected.size()` remarks in
  // all, then a moment more so that an extra one shows too.
  void ExpectRemarks(const std::vector<std::string>& expected) {
    Eventually([&] { return Remarks().size() >= expected.size(); }, 2s);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(Remarks(), expected);
  }
  std::vector<std::string> Remarks() const {
    std::vector<std::string> remarks;
    for (const std::string& command : CommandsReceived()) {
      if (command.starts_with("ET_REM")) remarks.push_back(command);
    }
    return remarks;
  }
  static int Output() {
    int value = -1;
    EXPECT_EQ(tr_GetAOIOutputValue(&value), RC_SUCCESS);
    return value;
  }

  PortFile port;

 private:
  long long sampleTime_ = 1000;
};

TEST_F(AoiHitThreads, OnlyADefinedPortStartsTheTests) {
  ASSERT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  Sample(150, 150);
  EXPECT_EQ(Output(), 0);
  EXPECT_EQ(port.ByteAt(), 0);
  ExpectRemarks({});
  // From the port's definition on, the next sample is tested.
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0);
  Sample(150, 150);
  EXPECT_EQ(port.ByteAt(), 4);
  ExpectRemarks({Remark("Entering", "A")});

  int value = 0;
  EXPECT_EQ(tr_GetAOIOutputValue(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_TestTTL(255), RC_SUCCESS);
  EXPECT_EQ(tr_GetAOIOutputValue(&value), RC_SUCCESS);
  EXPECT_EQ(value, 255);
}

TEST_F(AoiHitThreads, RawGazeEntersStaysAndLeavesOverTheStrictEdge) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  Sample(150, 150);
  EXPECT_EQ(port.ByteAt(), 4);
  ExpectRemarks({Remark("Entering", "A")});
  Sample(150, 150);
  EXPECT_EQ(port.ByteAt(), 4);
  ExpectRemarks({Remark("Entering", "A")});
  Sample(200, 150);  // on the right edge: outside
  EXPECT_EQ(port.ByteAt(), 0);
  EXPECT_EQ(Output(), 0);
  ExpectRemarks({Remark("Entering", "A"), Remark("Leaving", "A")});
  for (auto [x, y] : {std::pair{100.0, 150.0}, {150.0, 100.0}, {150.0, 200.0}}) {
    Sample(x, y);
    EXPECT_EQ(port.ByteAt(), 0) << x << "," << y;
  }
  Sample(100.001, 199.999);
  EXPECT_EQ(port.ByteAt(), 4) << "just inside the corner";
}

// The file's byte is set behind the library's back: it stays while the
// hit tests settle on the byte last written, and is overwritten once the
// byte changes.
TEST_F(AoiHitThreads, TheHitTestsWriteThePortOnlyWhenTheByteChanges) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  Sample(150, 150);
  ASSERT_EQ(port.ByteAt(), 4);
  port.SetByte(kLpt1, 0xEE);
  Sample(160, 160);
  EXPECT_EQ(port.ByteAt(), 0xEE) << "the same byte: not written again";
  EXPECT_EQ(Output(), 4);
  Sample(250, 150);
  EXPECT_EQ(port.ByteAt(), 0) << "left: written";
  port.SetByte(kLpt1, 0xEE);
  Sample(260, 150);
  EXPECT_EQ(port.ByteAt(), 0xEE);
  // tr_TestTTL writes whatever the port holds, and the next hit test
  // compares with that byte.
  EXPECT_EQ(tr_TestTTL(0), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0);
  EXPECT_EQ(tr_TestTTL(4), RC_SUCCESS);
  Sample(150, 150);
  EXPECT_EQ(port.ByteAt(), 4);
  port.SetByte(kLpt1, 0xEE);
  Sample(150, 150);
  EXPECT_EQ(port.ByteAt(), 0xEE) << "4 was written by tr_TestTTL";
  ExpectRemarks({Remark("Entering", "A"), Remark("Leaving", "A"), Remark("Entering", "A")});
}

TEST_F(AoiHitThreads, EachAoiFollowsItsOwnEye) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"R", 100, 200, 100, 200, 4, 'r', 0, "", "right"}), RC_SUCCESS);
  Sample(150, 150, 500, 500);  // only the left eye inside
  EXPECT_EQ(port.ByteAt(), 0);
  Sample(500, 500, 150, 150);
  EXPECT_EQ(port.ByteAt(), 4);
  ExpectRemarks({Remark("Entering", "R", "right")});
}

TEST_F(AoiHitThreads, OverlappingAoisSetAndClearOnlyTheirBits) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"one", 100, 300, 100, 300, 1}), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"two", 200, 400, 100, 300, 2}), RC_SUCCESS);
  Sample(250, 150);
  EXPECT_EQ(port.ByteAt(), 3);
  Sample(350, 150);
  EXPECT_EQ(port.ByteAt(), 2);
  EXPECT_EQ(Output(), 2);
  ExpectRemarks({Remark("Entering", "one"), Remark("Entering", "two"), Remark("Leaving", "one")});
}

TEST_F(AoiHitThreads, PrefixMatchingOfNamesAndGroups) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"AOI10", 100, 300, 100, 300, 1, 'l', 0, "faces"}), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"AOI2", 100, 300, 100, 300, 2, 'l', 0, "houses"}), RC_SUCCESS);
  Sample(150, 150);
  ASSERT_EQ(port.ByteAt(), 3);
  // Each change rewrites the byte from the newest sample at once.
  struct Step {
    int (*function)(const char*);
    const char* text;
    int result;
    int byte;
  };
  const Step steps[] = {
      {tr_DisableAOI, "AOI1", RC_SUCCESS, 2},  // AOI1 names AOI10
      {tr_EnableAOI, "AOI100", RC_NO_VALID_DATA, 2},
      {tr_EnableAOI, "AOI1", RC_SUCCESS, 3},
      {tr_DisableAOI, "", RC_SUCCESS, 0},  // every AOI
      {tr_EnableAOIGroup, "fa", RC_SUCCESS, 1},
      {tr_EnableAOIGroup, "ho", RC_SUCCESS, 3},
      {tr_DisableAOIGroup, "x", RC_NO_VALID_DATA, 3},
      {tr_DisableAOIGroup, "houses", RC_SUCCESS, 1},
      {tr_RemoveAOI, "AOI10", RC_SUCCESS, 0},
      {tr_RemoveAOI, "B", RC_NO_VALID_DATA, 0},
      {tr_EnableAOI, "AOI", RC_SUCCESS, 3},  // removed AOIs come back
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.function(step.text), step.result) << step.text;
    EXPECT_EQ(port.ByteAt(), step.byte) << step.text;
  }
  EXPECT_EQ(tr_ClearAOI(), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0);
  EXPECT_EQ(tr_ClearAOI(), RC_NO_VALID_DATA);
  ExpectRemarks({Remark("Entering", "AOI10"), Remark("Entering", "AOI2")});
}

TEST_F(AoiHitThreads, DisablingKeepsWhetherGazeIsInside) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"other", 500, 600, 500, 600, 1}), RC_SUCCESS);
  Sample(150, 150);
  ASSERT_EQ(tr_DisableAOI("A"), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0);
  Sample(400, 400);  // leaves A while it is disabled: no remark
  ASSERT_EQ(tr_EnableAOI("A"), RC_SUCCESS);
  ExpectRemarks({Remark("Entering", "A")});
  // A still counts as entered, so the next test finds it left.
  Sample(400, 400);
  ExpectRemarks({Remark("Entering", "A"), Remark("Leaving", "A")});

  // Enabled again while gaze is inside: the next test tells the entry.
  Sample(150, 150);
  ASSERT_EQ(tr_DisableAOI("A"), RC_SUCCESS);
  Sample(400, 400);
  Sample(150, 150);
  ASSERT_EQ(tr_EnableAOI("A"), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 4);
  Sample(150, 150);
  ExpectRemarks({Remark("Entering", "A"), Remark("Leaving", "A"), Remark("Entering", "A")});
}

TEST_F(AoiHitThreads, FixationsStartInsideAndEndAnywhere) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"F", 100, 200, 100, 200, 8, 'l', 1}), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"FR", 100, 200, 100, 200, 16, 'r', 1}), RC_SUCCESS);
  ASSERT_EQ(tr_TestTTL(8 | 1), RC_SUCCESS);
  Fixation("ET_FIX l 5000 300 300");  // starts outside: nothing
  EXPECT_EQ(port.ByteAt(), 9);
  Fixation("ET_EFX l 5000 5300 300 300 300");  // the end still clears F's bit
  EXPECT_EQ(port.ByteAt(), 1);
  ExpectRemarks({});

  Fixation("ET_FIX l 6000 150 150");
  EXPECT_EQ(port.ByteAt(), 9) << "the left eye's fixation leaves FR alone";
  Fixation("ET_EFX l 6000 6400 400 400 400");
  EXPECT_EQ(port.ByteAt(), 1);
  Fixation("ET_FIX r 7000 150 150");
  EXPECT_EQ(port.ByteAt(), 17);
  ExpectRemarks({Remark("Start fixating in", "F"), Remark("Stop fixating in", "F"),
                 Remark("Start fixating in", "FR")});
  // Samples do not test fixation AOIs.
  Sample(150, 150, 150, 150);
  EXPECT_EQ(port.ByteAt(), 17);
}

// A blink (the eye not found: gaze 0, 0 and diameter 0, as the server sends
// it) or a sample that does not carry the AOI's eye neither leaves nor
// enters an AOI, and its bits stay, also when the list changes meanwhile.
TEST_F(AoiHitThreads, AnEyeNotFoundLeavesTheAoiAsItWas) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  // Around 0, 0 and -1, -1, where a lost or missing eye's gaze reads.
  ASSERT_EQ(DefineAoi({"Z", -10, 10, -10, 10, 1}), RC_SUCCESS);
  SampleAt(1000, 150, 150);
  EXPECT_EQ(port.ByteAt(), 4);
  SampleAt(2000, 0, 0, 0);
  EXPECT_EQ(port.ByteAt(), 4) << "a blink is no exit";
  ASSERT_TRUE(SendAndWaitUntilHandled("ET_SPL 3000 r 500 500 3 3"));  // the right eye only
  EXPECT_EQ(port.ByteAt(), 4);
  SampleAt(4000, 0, 0, 0);
  ASSERT_EQ(tr_DisableAOI("Z"), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 4) << "re-evaluated on a blink";
  ASSERT_EQ(tr_EnableAOI("Z"), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 4);
  SampleAt(5000, 150, 150);
  SampleAt(6000, 300, 300);
  EXPECT_EQ(port.ByteAt(), 0);
  ExpectRemarks({Remark("Entering", "A"), Remark("Leaving", "A")});
}

// With a minimum dwell an entry (exit) counts once the samples have shown
// the gaze inside (outside) for that long, from the first of them by their
// server time stamps: flicker across the edge changes nothing, and a blink
// neither breaks nor ends a dwell.
TEST_F(AoiHitThreads, AMinimumDwellCountsFromTheFirstSampleInOrOut) {
  EXPECT_EQ(tr_SetAOIMinimumDwell(-1), RC_WRONG_PARAMETER);
  ASSERT_EQ(tr_SetAOIMinimumDwell(100), RC_SUCCESS);
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  constexpr double kIn = 150;
  constexpr double kOut = 300;
  constexpr double kBlink = 0;  // with diameter 0
  struct Step {
    long long time;  // microseconds of server time
    double x;
    int byte;  // the port's byte after the sample
  };
  const Step steps[] = {
      {10'000'000, kIn, 0},     // the first sample in
      {10'004'000, kOut, 0},    // flicker: the run ends
      {10'008'000, kIn, 0},     // a new run starts here
      {10'060'000, kBlink, 0},  // and goes on through a blink
      {10'107'999, kIn, 0},
      {10'108'000, kIn, 4},  // 100 ms after the run's first sample: entered
      {10'150'000, kOut, 4},
      {10'160'000, kIn, 4},
      {10'170'000, kOut, 4},  // the run out starts here
      {10'200'000, kBlink, 4},
      {10'269'999, kOut, 4},
      {10'270'000, kOut, 0},  // left
  };
  for (const Step& step : steps) {
    SampleAt(step.time, step.x, step.x, step.x == kBlink ? 0 : 3);
    EXPECT_EQ(port.ByteAt(), step.byte) << step.time;
  }
  ExpectRemarks({Remark("Entering", "A"), Remark("Leaving", "A")});

  // An AOI enabled while the gaze is inside waits for the dwell too, from
  // the newest sample on.
  ASSERT_EQ(tr_DisableAOI("A"), RC_SUCCESS);
  SampleAt(10'300'000, kIn, kIn);
  ASSERT_EQ(tr_EnableAOI("A"), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0);
  SampleAt(10'399'999, kIn, kIn);
  EXPECT_EQ(port.ByteAt(), 0);
  SampleAt(10'400'000, kIn, kIn);
  EXPECT_EQ(port.ByteAt(), 4);

  // 0 counts at once again.
  ASSERT_EQ(tr_SetAOIMinimumDwell(0), RC_SUCCESS);
  SampleAt(10'400'001, kOut, kOut);
  EXPECT_EQ(port.ByteAt(), 0);
  ExpectRemarks({Remark("Entering", "A"), Remark("Leaving", "A"), Remark("Entering", "A"),
                 Remark("Leaving", "A")});
}

// With no port device named on purpose, the AOIs still send their remarks
// and keep the trigger byte; nothing is written anywhere.
TEST_F(AoiHitThreads, NoPortDeviceNamedKeepsTheRemarksAndTheByte) {
  setenv("TIRAVO_PORT_DEVICE", "none", 1);
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  EXPECT_EQ(tr_TestTTL(9), RC_SUCCESS);
  EXPECT_EQ(Output(), 9);
  EXPECT_EQ(tr_TestTTL(0), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  Sample(150, 150);
  EXPECT_EQ(Output(), 4);
  Sample(300, 150);
  EXPECT_EQ(Output(), 0);
  ExpectRemarks({Remark("Entering", "A"), Remark("Leaving", "A")});
  EXPECT_EQ(FileBytes(port.path()), std::string(1024, '\0')) << "the port file was not named";
}

TEST_F(AoiHitThreads, DisconnectClearsTheAoisAndSetsTheLinesLow) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  Sample(150, 150);
  ASSERT_EQ(port.ByteAt(), 4);
  EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0);
  EXPECT_EQ(tr_ClearAOI(), RC_NO_VALID_DATA);
  // The port is released too: a new connection tests nothing until it is
  // defined again.
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  Sample(150, 150);
  EXPECT_EQ(port.ByteAt(), 0);
}

// A port device that the machine does not have, cannot claim or cannot
// write: the define (when it opens the device) and the test call report it,
// each with the reason under the error mask, and nothing is written.
struct UnusableDevice {
  const char* what;
  const char* file;    // in a fresh folder; "" for /dev/full
  bool createFile;     // a plain file of that name
  bool opens;          // the define succeeds: only writing fails
  const char* reason;  // the end of the log line
};

class TriggerPortWithoutDevice : public ::testing::TestWithParam<UnusableDevice> {
 protected:
  void TearDown() override {
    tr_SetLogger(0, log_.c_str());
    unsetenv("TIRAVO_PORT_DEVICE");
  }
  int LinesStartingWith(const std::string& start) const {
    int lines = 0;
    for (const std::string& line : ReadLogTexts(log_)) lines += line.starts_with(start);
    return lines;
  }

  TempDir dir_;
  std::string log_ = dir_.File("api.log");
};

TEST_P(TriggerPortWithoutDevice, TheDefineAndTheTestCallReportItAndTheLogSaysWhy) {
  const UnusableDevice& device = GetParam();
  const std::string path = *device.file != '\0' ? dir_.File(device.file) : "/dev/full";
  if (device.createFile) WriteFileBytes(path, std::string(1024, '\0'));
  setenv("TIRAVO_PORT_DEVICE", path.c_str(), 1);
  ASSERT_EQ(tr_SetLogger(1, log_.c_str()), RC_SUCCESS);
  const std::string failure = "Trigger port device " + path + " not usable: ";

  EXPECT_EQ(tr_DefineAOIPort(kLpt1), device.opens ? RC_SUCCESS : RC_PORT_NOT_OPENED);
  EXPECT_EQ(tr_TestTTL(7), RC_PORT_NOT_OPENED);
  EXPECT_EQ(tr_TestTTL(8), RC_PORT_NOT_OPENED);
  // Each call that failed logged why: the device's open, or the write.
  const int failedCalls = device.opens ? 2 : 3;
  EXPECT_EQ(LinesStartingWith(failure), failedCalls);
  EXPECT_EQ(LinesStartingWith(failure + device.reason), failedCalls);
  if (device.createFile) {
    EXPECT_EQ(FileBytes(path), std::string(1024, '\0'))
        << "a parallel-port device is never written as a file";
  }

  // A port that never opened was not defined: its release leaves the AOIs.
  EXPECT_EQ(DefineAoi({"A", 100, 200, 100, 200, 4}), RC_SUCCESS);
  EXPECT_EQ(tr_ReleaseAOIPort(), RC_SUCCESS);
  EXPECT_EQ(tr_ClearAOI(), device.opens ? RC_NO_VALID_DATA : RC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    MissingUnclaimableOrFull, TriggerPortWithoutDevice,
    ::testing::Values(UnusableDevice{"missing parallel port", "parport0", false, false,
                                     "cannot open: No such file or directory"},
                      UnusableDevice{"plain file named as a parallel port", "parport3", true, false,
                                     "cannot claim the parallel port: "},
                      UnusableDevice{"missing file", "port", false, false,
                                     "cannot open: No such file or directory"},
                      UnusableDevice{"device that takes no byte", "", false, true,
                                     "cannot write: No space left on device"}),
    [](const ::testing::TestParamInfo<UnusableDevice>& param) {
      std::string name = param.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A device that comes after a failed define (the cable plugged in, the
// permission given) is found by the next define, without a restart.
TEST_F(TriggerPort, ADeviceThatComesLaterIsFoundByTheNextDefine) {
  TempDir dir;
  const std::string later = dir.File("later");
  setenv("TIRAVO_PORT_DEVICE", later.c_str(), 1);
  EXPECT_EQ(tr_DefineAOIPort(kLpt1), RC_PORT_NOT_OPENED);
  WriteFileBytes(later, std::string(1024, '\0'));
  EXPECT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  EXPECT_EQ(tr_TestTTL(0x42), RC_SUCCESS);
  EXPECT_EQ(FileBytes(later)[kLpt1], '\x42');
  // A change of the setting is followed by the next define too.
  setenv("TIRAVO_PORT_DEVICE", port.path().c_str(), 1);
  EXPECT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  EXPECT_EQ(tr_TestTTL(0x24), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0x24);
  EXPECT_EQ(FileBytes(later)[kLpt1], '\x42');
  EXPECT_EQ(tr_ReleaseAOIPort(), RC_SUCCESS);
}

}  // namespace
}  // namespace tiravo::test
