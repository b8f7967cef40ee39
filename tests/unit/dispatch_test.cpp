/*
 * Feeds datagrams to DispatchDatagram without a socket and checks what they leave behind: the
 * reply events set, the values stored in the shared state and the lines logged. Dispatch fills the
 * buffers as a receive would, TakeSetEvents collects and clears the events, and LogTexts returns
 * the log, which grows over a whole test. The fixture starts in the connecting phase, where
 * loosely formed replies are taken; one test moves on to the established phase and its stricter
 * rules. The later tests cover binary payloads, recognised by length and device kind, and how a
 * text of the same length is still read as a command.
 */
#include "gaze/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gaze/head_box_limits.h"
#include "gaze/payload_handlers.h"
#include "link/calibration_parameters.h"
#include "link/reply_events.h"
#include "link/system_info.h"
#include "link/text_fields.h"
#include "log/api_logger.h"
#include "log_file.h"
#include "state/library_state.h"
#include "temp_dir.h"

namespace tiravo {
namespace {

using platform::Event;

// Every reply event with a name for failure messages.
std::vector<std::pair<std::string, Event*>> AllReplyEvents() {
  ReplyEvents& r = Replies();
  // The order here is the order in which TakeSetEvents reports names, whichever event was set
  // first. The pointers refer to the shared reply events, so a list may be built anew for each
  // call.
  std::vector<std::pair<std::string, Event*>> events = {
      {"ping", &r.ping},
      {"device", &r.device},
      {"version", &r.version},
      {"serial", &r.serial},
      {"frameRate", &r.frameRate},
      {"precision", &r.precision},
      {"trackingRun", &r.trackingRun},
      {"trackingPause", &r.trackingPause},
      {"recorderStates", &r.recorderStates.answered},
      {"highPerformanceOn", &r.highPerformanceOn},
      {"highPerformanceOff", &r.highPerformanceOff},
      {"headBox", &r.headBox},
      {"calibrationParameter", &r.calibrationParameter},
  };
  for (std::size_t i = 0; i < kPlainReplyCount; ++i) {
    // The index serves both as the place in kPlainReplyWords and as the PlainReply value, so the
    // two must be in the same order.
    events.emplace_back(std::string(kPlainReplyWords[i]), &r.Plain(static_cast<PlainReply>(i)));
  }
  return events;
}

// Dispatches datagrams as the receive loop does and tells which reply
// events they set.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Logger().Open(log_mask::kReceived | log_mask::kErrors, log.c_str()), RC_SUCCESS);
    State().ResetTrackerInformation();
    // A connect waits for the server's answers.
    State().connection.Begin();
    // The announced sizes outlive a test. One left over could make a short text datagram match a
    // payload's last fragment.
    PendingPayloads().eyeImagePacketSize = 0;
    PendingPayloads().sceneVideoPacketSize = 0;
    // Clears what earlier tests left set, so that the first check sees this test's events alone.
    TakeSetEvents();
  }
  void TearDown() override {
    State().connection.End();
    Logger().Close();
    // The logger is shared, and a category left on would add debug lines to the logs that later
    // tests compare exactly.
    Logger().categories().eyeImage = 0;
  }

  void Dispatch(std::string_view datagram) {
    // A shorter datagram would otherwise be followed by the rest of a longer one. The copy below
    // doesn't check the length, so a datagram must fit into raw; the longest used here has
    // kMaxDatagramBytes.
    buffers->Clear();
    std::memcpy(buffers->raw.data(), datagram.data(), datagram.size());
    DispatchDatagram(*buffers, datagram.size());
  }

  // The names of the events that are set, consuming them.
  std::vector<std::string> TakeSetEvents() {
    std::vector<std::string> set;
    for (auto& [name, event] : AllReplyEvents()) {
      // TryAcquire resets the event it finds set, so each call reports what has happened since the
      // one before.
      if (event->TryAcquire()) set.push_back(name);
    }
    return set;
  }

  std::vector<std::string> LogTexts() {
    auto texts = test::ReadLogTexts(log);
    // Needs an open log with at least its first line; on an empty list this erase would be
    // undefined.
    texts.erase(texts.begin());  // the status line
    return texts;
  }

  test::TempDir dir;
  std::string log = dir.File("api.log");
  std::unique_ptr<DatagramBuffers> buffers = std::make_unique<DatagramBuffers>();
};

using Names = std::vector<std::string>;

// The search goes through the table's words, not through the text from left to right. That is why
// both ET_CAL 5 ET_PNT 1 2 3 and ET_PNT 1 2 3 ET_CAL find ET_CAL.
TEST_F(DispatchTest, TheFirstWordInTableOrderThatTheTextContainsWins) {
  struct Case {
    std::string_view text;
    std::string_view word;  // empty: no handler
  };
  const Case cases[] = {
      {"ET_SPL 12 34 ET_REC", "ET_SPL"},
      {"ET_REC ET_SPL", "ET_SPL"},  // containment, not the leading word
      {"ET_CAL 5 ET_PNT 1 2 3", "ET_CAL"},
      {"ET_PNT 1 2 3 ET_CAL", "ET_CAL"},
      {"ET_IMG 10 20 ET_SVF", "ET_IMG"},
      {"ET_CSZ 1024 768 ET_INF", "ET_CSZ"},
      {"xxET_SRT 250", "ET_SRT"},
      {"ET_LOC ET_CPA 2 1", "ET_LOC"},
      {"ET_CPA 2 1", "ET_CPA"},
      {"ET_BIN ET_PHP ON", "ET_BIN"},
      {"ET_SRP ET_CPA", "ET_SRP"},
      {"et_rec", ""},
      {"ET_RE", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const DispatchEntry* entry = FindDispatchEntry(c.text);
    // No entry is turned into an empty word, so the rows without a handler need no check of their
    // own.
    EXPECT_EQ(entry ? entry->word : std::string_view{}, c.word) << c.text;
  }
}

// Whatever the handler of the earlier word does, the later word's reply
// never happens.
TEST_F(DispatchTest, ADatagramGoesToOneHandlerOnly) {
  // The event that a binocular-mode reply sets isn't among those of AllReplyEvents, so the ET_BIN
  // row expects no names either.
  for (std::string_view text : {"ET_SPL 1 2 3 ET_REC", "ET_FIX L 1 2 3 ET_PNG", "ET_CSZ ET_STP",
                                "ET_SRP x ET_CPA 2 0", "ET_BIN BOTH ET_PHP ON"}) {
    Dispatch(text);
    EXPECT_EQ(TakeSetEvents(), Names{}) << text;
  }
  const Names texts = LogTexts();
  for (std::string_view later : {"ET_REC", "ET_PNG", "ET_STP", "ET_CPA", "ET_PHP"}) {
    // The log is checked as well as the events, since it would also show a second handler that ran
    // without setting one.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(later) + " received"), 0);
  }
}

TEST_F(DispatchTest, EachPlainReplySetsOnlyItsOwnEvent) {
  for (std::string_view word : kPlainReplyWords) {
    // The extra field and the line feed show that text behind the word doesn't matter to these
    // replies.
    Dispatch(std::string(word) + " 1\n");
    EXPECT_EQ(TakeSetEvents(), Names{std::string(word)});
  }
  Names expected;
  for (std::string_view word : kPlainReplyWords)
    expected.push_back(std::string(word) + " received");
  EXPECT_EQ(LogTexts(), expected);
}

TEST_F(DispatchTest, TheTextEndsAtTheFirstZeroByte) {
  // The explicit length keeps the zero byte and what follows: 10 characters, the zero and 6 more
  // make 17. Without it the view would end at the zero and the test would prove nothing.
  Dispatch(std::string_view("ET_GST RUN\0ET_REC", 17));
  EXPECT_EQ(TakeSetEvents(), Names{"trackingRun"});
  Dispatch(std::string_view("\0ET_REC", 7));
  EXPECT_EQ(TakeSetEvents(), Names{});
}

// A ping's answer counts only while the connection's loops run, and it
// never moves the connection's phase.
TEST_F(DispatchTest, APingIsAnsweredOnlyWhileTheLoopsRun) {
  using Phase = ConnectionPhase::Value;
  ConnectionPhase& connection = State().connection;
  // The steps build on one another on the one shared connection, starting from the kConnecting
  // that SetUp leaves, so their order matters. Lambdas without captures convert to the plain
  // function pointers used here.
  const struct {
    void (*to)(ConnectionPhase&);
    Phase phase;
    Names events;
  } steps[] = {
      {[](ConnectionPhase&) {}, Phase::kConnecting, {"ping"}},
      {[](ConnectionPhase& c) { c.MarkEstablished(); }, Phase::kEstablished, {"ping"}},
      // Late answers once the disconnect has begun and after it.
      {[](ConnectionPhase& c) { c.BeginEnding(); }, Phase::kEndingEstablished, {}},
      {[](ConnectionPhase& c) { c.End(); }, Phase::kNotConnected, {}},
  };
  for (const auto& step : steps) {
    step.to(connection);
    Dispatch("ET_PNG");
    EXPECT_EQ(TakeSetEvents(), step.events) << static_cast<int>(step.phase);
    EXPECT_EQ(connection.Phase(), step.phase);
  }
  // All four pings are logged although just the first two set the event, so the phase decides
  // about the event and not about the log line.
  EXPECT_EQ(LogTexts(), Names(4, "ET_PNG received"));
}

TEST_F(DispatchTest, TrackingStateAndHighPerformanceReplies) {
  struct Case {
    std::string_view text;
    Names events;
  };
  // RUNNING counts as RUN, so this isn't a comparison of whole words, and a tab separates words as
  // a blank does. ON and OFF are looked for independently, which is why a text with both sets both
  // events.
  const Case cases[] = {
      {"ET_GST RUN", {"trackingRun"}},
      {"ET_GST PAUSE", {"trackingPause"}},
      {"ET_GST\tRUNNING", {"trackingRun"}},
      {"ET_GST", {}},
      {"ET_GST STOP RUN", {}},  // only the second word counts
      {"ET_PHP OFF", {"highPerformanceOff"}},
      {"ET_PHP ON", {"highPerformanceOn"}},
      {"ET_PHP ON OFF", {"highPerformanceOn", "highPerformanceOff"}},
      {"ET_PHP", {}},
  };
  for (const Case& c : cases) {
    Dispatch(c.text);
    EXPECT_EQ(TakeSetEvents(), c.events) << c.text;
  }
}

// Every "ET_QRS" is an answer (its event is set); its words are state
// numbers 0 to 3 (READY, RECORDING, FINISH, NOT_READY) or -1.
TEST_F(DispatchTest, RecorderStatesAreComparedAsWholeWords) {
  struct Case {
    std::string_view text;
    int data;
    int video;
  };
  // The position decides the recorder: the first word is for data, the second for video. READYX is
  // no known state and gives -1 but still takes its place, so the READY behind it is video's 0.
  // NOT_READY contains READY, so a substring search could mistake 3 for 0.
  const Case cases[] = {
      {"ET_QRS READY NOT_READY", 0, 3},  {"ET_QRS NOT_READY RECORDING", 3, 1},
      {"ET_QRS RECORDING FINISH", 1, 2}, {"ET_QRS FINISH", 2, -1},
      {"ET_QRS READYX READY", -1, 0},    {"ET_QRS", -1, -1},
  };
  for (const Case& c : cases) {
    Dispatch(c.text);
    EXPECT_EQ(TakeSetEvents(), Names{"recorderStates"}) << c.text;
    const RecorderStateReply::States states = Replies().recorderStates.Newest();
    EXPECT_EQ(states.data, c.data) << c.text;
    EXPECT_EQ(states.video, c.video) << c.text;
  }
}

TEST_F(DispatchTest, SampleRateAndPrecisionLogTheirTextAndSignalEvenWithoutFields) {
  // A known rate to begin with, so that the reply without a number can be seen to leave it alone.
  State().tracker.sampleRate = 60;
  Dispatch("ET_SRT");
  EXPECT_EQ(State().tracker.sampleRate, 60);
  EXPECT_EQ(TakeSetEvents(), Names{"frameRate"});
  Dispatch("ET_SRT 500");
  EXPECT_EQ(State().tracker.sampleRate, 500);
  EXPECT_EQ(TakeSetEvents(), Names{"frameRate"});
  // A number too large for an int ends at INT_MAX instead of wrapping round.
  Dispatch("ET_SRT 99999999999999999999");
  EXPECT_EQ(State().tracker.sampleRate, INT_MAX);
  TakeSetEvents();
  Dispatch("ET_PDI 3");
  EXPECT_EQ(TakeSetEvents(), Names{"precision"});
  EXPECT_EQ(LogTexts(),
            (Names{"ET_SRT received ET_SRT", "ET_SRT received ET_SRT 500",
                   "ET_SRT received ET_SRT 99999999999999999999", "ET_PDI received ET_PDI 3"}));
}

TEST_F(DispatchTest, CalibrationParametersStoreAutoAcceptAndSpeed) {
  CalibrationParameters& settings = CalibrationSettings();
  // Both start with the opposite of what the replies bring, so a value that isn't stored can't
  // pass by chance.
  settings.autoAccept = 1;
  settings.speed = 0;
  Dispatch("ET_CPA 2 0");
  Dispatch("ET_CPA 3 1");
  EXPECT_EQ(settings.autoAccept, 0);
  EXPECT_EQ(settings.speed, 1);
  TakeSetEvents();
  // A missing value or an unknown parameter number stores nothing, yet the event is set, so
  // whoever waits for the answer is released.
  for (std::string_view partial : {"ET_CPA 2", "ET_CPA", "ET_CPA 7 1"}) {
    Dispatch(partial);
    EXPECT_EQ(TakeSetEvents(), Names{"calibrationParameter"}) << partial;
  }
  EXPECT_EQ(settings.autoAccept, 0);
  EXPECT_EQ(settings.speed, 1);
}

TEST_F(DispatchTest, HeadBoxLimitsAreTruncatedDecimalsAndKeptWhenIncomplete) {
  auto& limits = HeadBox().headBoxLimits;
  // Fractions are cut towards zero, so 450.9 gives 450 and -500.7 gives -500, and 1e300 is held at
  // INT_MAX. Blank, tab and line feed all separate the numbers.
  Dispatch("ET_HDR 450.9 -500.7\t700\n1e300");
  EXPECT_EQ(limits[HeadBoxLimits::kNearOuter], 450);
  EXPECT_EQ(limits[HeadBoxLimits::kNearInner], -500);
  EXPECT_EQ(limits[HeadBoxLimits::kFarInner], 700);
  EXPECT_EQ(limits[HeadBoxLimits::kFarOuter], INT_MAX);
  EXPECT_EQ(TakeSetEvents(), Names{"headBox"});
  // Three readable numbers out of four store none of them, so the limits can't become a mix of two
  // replies.
  Dispatch("ET_HDR 1 2 3");
  EXPECT_EQ(limits[HeadBoxLimits::kNearOuter], 450);
  EXPECT_EQ(limits[HeadBoxLimits::kFarOuter], INT_MAX);
  EXPECT_EQ(TakeSetEvents(), Names{"headBox"});
  EXPECT_EQ(LogTexts(), (Names{"ET_HDR received", "ET_HDR received"}));
}

TEST_F(DispatchTest, DeviceRepliesGiveKindAndSubKind) {
  struct Case {
    std::string_view text;
    int kind;
    int subKind;
  };
  // LYN is the one name whose second word matters: OEM changes the kind from 1 to 2 as well as the
  // sub-kind, and LYN alone sets sub-kind 0. The other rows keep the 9 put there before each
  // reply.
  const Case cases[] = {
      {"ET_INF LYN USB", 1, 2}, {"ET_INF LYN OEM", 2, 4}, {"ET_INF LYN FireWire", 1, 1},
      {"ET_INF LYN", 1, 0},     {"ET_INF Quova", 3, 9},   {"ET_INF MRI", 4, 9},
      {"ET_INF MEG", 4, 9},     {"ET_INF ORM", 5, 9},     {"ET_INF NOX", 6, 9},
      {"ET_INF Custom", 7, 9},  {"ET_INF Unknown", 0, 9}, {"ET_INF", 0, 9},
  };
  for (const Case& c : cases) {
    State().tracker.deviceSubKind = 9;  // kinds other than LYN leave it as it is
    Dispatch(c.text);
    EXPECT_EQ(State().tracker.deviceKind, c.kind) << c.text;
    EXPECT_EQ(State().tracker.deviceSubKind, c.subKind) << c.text;
    EXPECT_EQ(TakeSetEvents(), Names{"device"}) << c.text;
  }
  const Names texts = LogTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "ET_INF dev received"), 12);
  // These are the rows with Unknown and with no name at all, the two that end with kind 0.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "No Device found"), 2);
}

TEST_F(DispatchTest, VersionRepliesAndTheNoxMajorNumber) {
  struct Case {
    int kind;
    std::string_view text;
    int major, minor, build;
  };
  // For kind 6 the major number is stored one higher, so 3.2.1 becomes 4.2.1; the kind must
  // therefore be known before the version is handled. A missing build number becomes 0, and so
  // does a part that isn't a number, such as the x.
  const Case cases[] = {
      {1, "ET_INF 2.11.3", 2, 11, 3},
      {6, "ET_INF 3.2.1", 4, 2, 1},
      {1, "ET_INF 2.10", 2, 10, 0},
      {1, "ET_INF 1.x.-4", 1, 0, -4},
  };
  for (const Case& c : cases) {
    State().tracker.deviceKind = c.kind;
    Dispatch(c.text);
    EXPECT_EQ(State().tracker.serverMajorVersion, c.major) << c.text;
    EXPECT_EQ(State().tracker.serverMinorVersion, c.minor) << c.text;
    EXPECT_EQ(State().tracker.serverBuildNumber, c.build) << c.text;
    EXPECT_EQ(TakeSetEvents(), Names{"version"}) << c.text;
  }
  // A dot but no version token: the version stays, the reply still counts.
  Dispatch("ET_INF.");
  // The 1 is left from the last row of the table, 1.x.-4.
  EXPECT_EQ(State().tracker.serverMajorVersion, 1);
  EXPECT_EQ(TakeSetEvents(), Names{"version"});
}

TEST_F(DispatchTest, OnceEstablishedOnlyWellFormedRepliesChangeTheConnectsAnswers) {
  // The defaulted comparison covers all six values, so a refused reply that changes just one of
  // them is noticed.
  struct Tracker {
    int kind, subKind, major, minor, build, rate;
    bool operator==(const Tracker&) const = default;
  };
  // Kind 1 with sub-kind 2, version 2.11.3 and rate 500, as if the connect had stored them.
  const Tracker connected{1, 2, 2, 11, 3, 500};
  struct Case {
    std::string_view text;
    std::string_view event;  // empty: ignored, with the log line below
    Tracker after;
  };
  constexpr std::string_view kNoDevice = "ET_INF dev received without a device: ignored";
  constexpr std::string_view kNoVersion = "ET_INF ver received without a version: ignored";
  constexpr std::string_view kNoRate = "ET_SRT received without a rate: ignored";
  // Once established, a version needs exactly three plain numbers and a rate must be a positive
  // number with nothing around it. 2.10 and 1.x.-4, both stored while connecting in the test
  // before, are now ignored. An accepted reply changes its own values alone: ET_INF NOX sets kind
  // 6 but leaves sub-kind 2 and the version 2.11.3 as they are.
  const Case cases[] = {
      {"ET_INF", "", connected},
      {"ET_INF Unknown", "", connected},
      {"ET_INF dev", "", connected},
      {"ET_INF NOX", "device", {6, 2, 2, 11, 3, 500}},
      {"ET_INF LYN OEM", "device", {2, 4, 2, 11, 3, 500}},
      {"ET_INF 0.0.0", "", connected},
      {"ET_INF -1.2.3", "", connected},
      {"ET_INF 2.10", "", connected},
      {"ET_INF 2.10.", "", connected},
      {"ET_INF 2..10.1", "", connected},
      {"ET_INF 2.11.3.4", "", connected},
      {"ET_INF 1.x.-4", "", connected},
      {"ET_INF 2.11.3b", "", connected},
      {"ET_INF.", "", connected},
      {"ET_INF 3.0.12", "version", {1, 2, 3, 0, 12, 500}},
      {"ET_SRT", "", connected},
      {"ET_SRT nan", "", connected},
      {"ET_SRT 0", "", connected},
      {"ET_SRT -250", "", connected},
      {"ET_SRT +250", "", connected},
      {"ET_SRT 250Hz", "", connected},
      {"ET_SRT 1e-400", "", connected},
      {"ET_SRT 250", "frameRate", {1, 2, 2, 11, 3, 250}},
  };
  for (const Case& c : cases) {
    TrackerInformation& tracker = State().tracker;
    // Put back for each row, because the accepted replies change these values and would spoil the
    // comparison for the next one.
    tracker.deviceKind = connected.kind;
    tracker.deviceSubKind = connected.subKind;
    tracker.StoreServerVersion(connected.major, connected.minor, connected.build);
    tracker.sampleRate = connected.rate;
    // SetUp leaves the connection in kConnecting, where malformed replies still count; the strict
    // rules hold from here on.
    State().connection.MarkEstablished();
    const std::size_t logged = LogTexts().size();
    Dispatch(c.text);
    const Tracker after{tracker.deviceKind,         tracker.deviceSubKind,
                        tracker.serverMajorVersion, tracker.serverMinorVersion,
                        tracker.serverBuildNumber,  tracker.sampleRate};
    EXPECT_TRUE(after == c.after) << c.text;
    const Names set = TakeSetEvents();
    const Names lines = LogTexts();
    // An ignored reply logs its usual line and then the complaint, an accepted one just the first.
    // ASSERT, because the check of the last line below makes sense only if the complaint is there.
    ASSERT_EQ(lines.size(), logged + (c.event.empty() ? 2 : 1)) << c.text;
    if (c.event.empty()) {
      EXPECT_TRUE(set.empty()) << c.text;
      // A dot marks a reply as a version, so ET_INF. gets the version complaint and ET_INF dev the
      // one about the device.
      const std::string_view complaint = Contains(c.text, "ET_SRT") ? kNoRate
                                         : Contains(c.text, ".")    ? kNoVersion
                                                                    : kNoDevice;
      EXPECT_EQ(lines.back(), complaint) << c.text;
    } else {
      EXPECT_EQ(set, Names{std::string(c.event)}) << c.text;
    }
  }
}

TEST_F(DispatchTest, SerialRepliesStoreAtMost63Characters) {
  char serial[SerialNumberStore::kCapacity];
  // The line feed behind the number is not stored.
  Dispatch("ET_INF ser TR-12345\n");
  SerialNumber().CopyTo(serial);
  EXPECT_STREQ(serial, "TR-12345");
  EXPECT_EQ(TakeSetEvents(), Names{"serial"});

  // A reply without a number keeps the one stored before, but still sets the event.
  Dispatch("ET_INF ser");
  SerialNumber().CopyTo(serial);
  EXPECT_STREQ(serial, "TR-12345");
  EXPECT_EQ(TakeSetEvents(), Names{"serial"});

  // Of the 100 characters 63 are kept, which leaves index 63 for the ending zero.
  Dispatch("ET_INF ser " + std::string(100, 'S'));
  SerialNumber().CopyTo(serial);
  EXPECT_EQ(std::string(serial), std::string(63, 'S'));
  EXPECT_EQ(serial[63], '\0');
  EXPECT_EQ(LogTexts(), Names(3, "ET_INF ser received"));
}

TEST_F(DispatchTest, PayloadsAreToldApartByLengthAndDeviceKind) {
  struct Case {
    int kind;
    int eyeImageSize;
    int sceneVideoSize;
    std::size_t length;
    PayloadKind expected;
  };
  // A payload travels in datagrams of 50000 bytes and a shorter last one. An eye image of 108600
  // bytes makes two full ones and 8600, and a scene video of 120000 makes two and 20000. The size
  // -49990 announces nothing, although a remainder wrapped into the positive range would be 10 and
  // match that row's length.
  const Case cases[] = {
      {6, 0, 0, 50000, PayloadKind::kSceneVideo},
      {1, 0, 0, 50000, PayloadKind::kEyeImage},
      {0, 0, 0, 50000, PayloadKind::kEyeImage},
      {6, 0, 120000, 20000, PayloadKind::kSceneVideo},  // last fragment
      {6, 108600, 0, 8600, PayloadKind::kNone},         // NOX sends no eye images
      {5, 0, 120000, 20000, PayloadKind::kNone},        // others: the exact size only
      {5, 0, 1234, 1234, PayloadKind::kSceneVideo},
      {1, 108600, 0, 8600, PayloadKind::kEyeImage},
      {1, 108600, 8600, 8600, PayloadKind::kSceneVideo},  // scene video is tested first
      {1, 100000, 0, 50000, PayloadKind::kEyeImage},
      {1, 100000, 0, 0, PayloadKind::kNone},  // a multiple leaves no short last fragment
      {1, -49990, 0, 10, PayloadKind::kNone},
      {2, 0, 0, 6, PayloadKind::kNone},
  };
  for (const Case& c : cases) {
    PendingPayloads().eyeImagePacketSize = c.eyeImageSize;
    PendingPayloads().sceneVideoPacketSize = c.sceneVideoSize;
    // The announced sizes come from PendingPayloads, not from arguments, so they must be set
    // before the call. The contents of the datagram play no part at this stage.
    EXPECT_EQ(ClassifyPayload(c.kind, c.length), c.expected)
        << c.kind << " " << c.eyeImageSize << " " << c.sceneVideoSize << " " << c.length;
  }
}

TEST_F(DispatchTest, AFullSizeTextDatagramIsTakenForAPayload) {
  Logger().categories().eyeImage = 1;
  // Blanks fill the datagram to its full size, so it would read as a ping if its length were not
  // looked at first.
  std::string full(kMaxDatagramBytes, ' ');
  full.replace(0, 6, "ET_PNG");
  State().tracker.deviceKind = 1;
  // The same bytes go out twice: kind 1 takes them for an eye image, kind 6 for scene video.
  Dispatch(full);
  State().tracker.deviceKind = 6;
  Dispatch(full);
  EXPECT_EQ(TakeSetEvents(), Names{});
  // With the category turned on, the eye image logs its line twice and adds the debug line with
  // the length. The last test, which doesn't turn it on, expects a single line for an eye image.
  EXPECT_EQ(LogTexts(), (Names{"ET_IMG video data received", "ET_IMG video data received",
                               "DEBUG_EYE_IMAGE: Start SetPacketBufferFragment Function: 50000",
                               "ET_SVF video data received",
                               "error in allocating scene video buffer: m_packetBuffer not "
                               "allocated"}));
}

TEST_F(DispatchTest, ADatagramReadsAsACommandOnlyWhenItIsOneCommandsText) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    bool command;
  };
  // The last literal is split because E is a hexadecimal digit: written in one piece, the escape
  // before ET_SPL would swallow it. The s suffix keeps the zero bytes that would otherwise end the
  // string.
  const Case cases[] = {
      {"ET_SPL 826817792 b 1061.32 883.47", true},
      {"ET_SPL 1 b 2 3\n", true},
      {"ET_PNG", true},
      {"ET_SPL 1 b\0\0\0"s, true},  // zero padding behind the text
      {"ET_SPL\t1", true},
      {"ET_SPL 1 \x88\x21\x9a"s, false},  // compressed data behind the word
      {"ET_SPL\x01"s, false},
      {"ET_SPLX 1 b", false},   // the word must end
      {"ET_SPL 1\0x"s, false},  // only zeros after the text
      {" ET_SPL 1 b", false},   // the word must lead
      {"ET_XYZ 1 b", false},    // not a word of the table
      {"ET_SP", false},
      {"\0\0\0\x01\x25\x88"
       "ET_SPL"s,
       false},
  };
  for (const Case& c : cases) {
    // The view takes the string's full size, zero bytes included, since the padding behind the
    // text is part of what is tested.
    const std::span<const unsigned char> bytes(
        reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(ReadsAsCommand(bytes), c.command) << c.bytes;
  }
}

// NOX: while the last header announced 75 bytes (modulo 50 000), a 75-byte
// sample is a sample, and a 75-byte H.264 fragment that happens to begin
// with the sample's word is still a fragment. The same for the exact size
// of other kinds' scene frames and the eye images' last fragment.
TEST_F(DispatchTest, ACommandOfAnAnnouncedFragmentLengthIsTheCommand) {
  std::string ping = "ET_PNG";
  // Padding with blanks gives the ping the length of the announced fragment while it still reads
  // as text.
  ping.resize(75, ' ');
  // The filling continues with bytes from 0x87 to 0xCA, none of them ASCII, so the datagram begins
  // like a command but isn't text.
  std::string fragment = "ET_SPL ";
  while (fragment.size() < 75) fragment += static_cast<char>(0x80 + fragment.size());
  struct Case {
    int kind;
    int eyeImageSize;
    int sceneVideoSize;
  };
  // Each size leads to 75 in its own way: 100075 and 50075 leave 75 beyond full datagrams of
  // 50000, and kind 5 needs exactly 75.
  for (const Case& c : {Case{6, 0, 100075}, Case{5, 0, 75}, Case{1, 50075, 0}}) {
    PendingPayloads().eyeImagePacketSize = c.eyeImageSize;
    PendingPayloads().sceneVideoPacketSize = c.sceneVideoSize;
    State().tracker.deviceKind = c.kind;
    Dispatch(ping);
    EXPECT_EQ(TakeSetEvents(), Names{"ping"}) << c.kind;
    Dispatch(fragment);
    EXPECT_EQ(TakeSetEvents(), Names{}) << c.kind;
  }
  // (No header has set up the scene frame, so its assembly drops it.)
  const std::string noFrame =
      "error in allocating scene video buffer: m_packetBuffer not allocated";
  // Kinds 6 and 5 take the fragment as scene video and complain about the missing frame; kind 1
  // takes it as part of an eye image and logs one line.
  EXPECT_EQ(LogTexts(), (Names{"ET_PNG received", "ET_SVF video data received", noFrame,
                               "ET_PNG received", "ET_SVF video data received", noFrame,
                               "ET_PNG received", "ET_IMG video data received"}));
}

}  // namespace
}  // namespace tiravo
