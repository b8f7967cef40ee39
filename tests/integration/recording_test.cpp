// Recording control and data saving through the public API, against the
// simulator's recorder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "recording_fixture.h"
#include "eventually.h"
#include "temp_dir.h"
#include "text_files.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
using sim::DeviceKind;
using sim::RecorderState;

class RecordingThreads : public RecordingSimulatorTest {
 protected:
  void ConnectWithDataFolder(DeviceKind device, sim::ServerVersion version = {}) {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.dataDirectory = dataFolder_.path();
    ConnectTo(device, version, config);
  }

  // Connects to a LYN simulator, saves a recording as `name`, and records
  // again: a save of the new recording under that name is refused.
  void ConnectAndRecordUnderATakenName(const char* name) {
    ConnectWithDataFolder(DeviceKind::Lyn);
    RecordSomething();
    ASSERT_EQ(tr_SaveData(name, "", "", 0), RC_SUCCESS);
    RecordSomething();
  }

  // Records briefly and stops, so that the recorder holds data to save.
  void RecordSomething() {
    ASSERT_EQ(tr_StartRecording(), RC_SUCCESS);
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(tr_StopRecording(), RC_SUCCESS);
    ASSERT_EQ(simulator().dataRecorderState(), RecorderState::Finish);
    // The video stop goes out unawaited right after the data stop.
    Eventually([&] { return simulator().videoRecorderState() != RecorderState::Recording; }, 2s,
               2ms);
  }

  std::filesystem::path DataFile(const std::string& name) const {
    return dataFolder_.path() / name;
  }

 private:
  TempDir dataFolder_;
};

struct RefusalCase {
  const char* name;
  DeviceKind device;
  const char* states;  // the server's "ET_QRS" answer
  int (*call)();
  int expected;
  std::vector<std::string> sent;  // everything the call sends
};

int Start() { return tr_StartRecording(); }
int Stop() { return tr_StopRecording(); }
int Pause() { return tr_PauseRecording(); }
int Continue() { return tr_ContinueRecording(" go on"); }
int Clear() { return tr_ClearRecordingBuffer(); }
int Save() { return tr_SaveData("refused", "", "", 0); }

TEST_F(RecordingThreads, StatesThatDoNotFitRefuseBeforeAnythingIsSent) {
  const std::vector<std::string> query = {"ET_QRS"};
  const RefusalCase cases[] = {
      {"start while recording", DeviceKind::Lyn, "ET_QRS RECORDING READY", Start, 192, query},
      {"start not ready", DeviceKind::Lyn, "ET_QRS NOT_READY READY", Start, 194, query},
      {"start: no video recorder to check",
       DeviceKind::Lyn,
       "ET_QRS READY RECORDING",
       Start,
       1,
       {"ET_QRS", "ET_REC"}},
      {"stop ready", DeviceKind::Lyn, "ET_QRS READY READY", Stop, 191, query},
      {"stop finished", DeviceKind::Lyn, "ET_QRS FINISH READY", Stop, 193, query},
      {"stop not ready", DeviceKind::Lyn, "ET_QRS NOT_READY READY", Stop, 194, query},
      {"pause ready", DeviceKind::Lyn, "ET_QRS READY READY", Pause, 191, query},
      {"pause finished", DeviceKind::Lyn, "ET_QRS FINISH READY", Pause, 193, query},
      {"pause not ready", DeviceKind::Lyn, "ET_QRS NOT_READY READY", Pause, 194, query},
      {"continue ready", DeviceKind::Lyn, "ET_QRS READY READY", Continue, 191, query},
      {"continue not ready", DeviceKind::Lyn, "ET_QRS NOT_READY READY", Continue, 194, query},
      {"clear ready", DeviceKind::Lyn, "ET_QRS READY READY", Clear, 191, query},
      {"clear recording", DeviceKind::Lyn, "ET_QRS RECORDING READY", Clear, 192, query},
      {"clear not ready", DeviceKind::Lyn, "ET_QRS NOT_READY READY", Clear, 194, query},
      {"save ready", DeviceKind::Lyn, "ET_QRS READY READY", Save, 191, query},
      {"save recording", DeviceKind::Lyn, "ET_QRS RECORDING READY", Save, 192, query},
      {"save not ready", DeviceKind::Lyn, "ET_QRS NOT_READY READY", Save, 194, query},
      {"start: video recording", DeviceKind::Orm, "ET_QRS READY RECORDING", Start, 192, query},
      {"start: video finished", DeviceKind::Orm, "ET_QRS READY FINISH", Start, 193, query},
      {"start: video not ready", DeviceKind::Orm, "ET_QRS READY NOT_READY", Start, 194, query},
      {"stop: video ready", DeviceKind::Orm, "ET_QRS RECORDING READY", Stop, 191, query},
      {"stop: video finished", DeviceKind::Orm, "ET_QRS RECORDING FINISH", Stop, 193, query},
  };
  ConnectTo(DeviceKind::Lyn);
  DeviceKind connected = DeviceKind::Lyn;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.device != connected) {
      Reconnect(c.device);
      connected = c.device;
    }
    const std::size_t mark = Mark();
    {
      RecorderStateOverride states(simulator(), c.states);
      EXPECT_EQ(c.call(), c.expected);
    }
    ExpectCommandsSince(mark, c.sent);
  }
}

// The recorder's own states, as the simulator moves through them.
TEST_F(RecordingThreads, ServerStatesDriveTheRecorder) {
  ConnectTo(DeviceKind::Lyn);
  EXPECT_EQ(tr_StartRecording(), RC_SUCCESS);
  EXPECT_EQ(simulator().dataRecorderState(), RecorderState::Recording);
  std::size_t mark = Mark();
  EXPECT_EQ(tr_StartRecording(), RC_RECORDING_RUNNING);
  ExpectCommandsSince(mark, {"ET_QRS"});
  EXPECT_EQ(tr_PauseRecording(), RC_SUCCESS);
  EXPECT_EQ(tr_ContinueRecording(""), RC_SUCCESS);
  EXPECT_EQ(tr_StopRecording(), RC_SUCCESS);
  EXPECT_EQ(simulator().dataRecorderState(), RecorderState::Finish);
  EXPECT_EQ(tr_StopRecording(), RC_RECORDING_STOPPED);
  EXPECT_EQ(tr_ClearRecordingBuffer(), RC_SUCCESS);
  EXPECT_EQ(simulator().dataRecorderState(), RecorderState::Ready);
  mark = Mark();
  EXPECT_EQ(tr_PauseRecording(), RC_RECORDING_EMPTY);
  ExpectCommandsSince(mark, {"ET_QRS"});
}

TEST_F(RecordingThreads, OrmCommandsReachBothRecorders) {
  ConnectWithDataFolder(DeviceKind::Orm);
  std::size_t mark = Mark();
  EXPECT_EQ(tr_StartRecording(), RC_SUCCESS);
  ExpectCommandsSince(mark, {"ET_QRS", "ET_REC", "ET_VRE"});
  EXPECT_EQ(simulator().videoRecorderState(), RecorderState::Recording);
  mark = Mark();
  EXPECT_EQ(tr_StopRecording(), RC_SUCCESS);
  ExpectCommandsSince(mark, {"ET_QRS", "ET_STP", "ET_VST"});
  mark = Mark();
  EXPECT_EQ(tr_ClearRecordingBuffer(), RC_SUCCESS);
  ExpectCommandsSince(mark, {"ET_QRS", "ET_CLR", "ET_VCL"});
  EXPECT_EQ(simulator().videoRecorderState(), RecorderState::Ready);

  for (const int overwrite : {0, 1}) {
    SCOPED_TRACE(overwrite);
    RecordSomething();
    mark = Mark();
    EXPECT_EQ(tr_SaveData("exp1", "", "", overwrite), RC_SUCCESS);
    const std::vector<std::string> sent = CommandsSince(mark);
    ASSERT_GE(sent.size(), 4u) << "the query, both saves, the wait's queries";
    EXPECT_EQ(sent[0], "ET_QRS");
    EXPECT_EQ(sent[1], overwrite ? "ET_SAV \"exp1.trd\" \"\" \"\" \"OVR\"" : "ET_SAV \"exp1.trd\"");
    EXPECT_EQ(sent[2], overwrite ? "ET_VSV exp1.avi \"OVR\"" : "ET_VSV exp1.avi");
    EXPECT_EQ(sent[3], "ET_QRS");
    EXPECT_EQ(simulator().videoRecorderState(), RecorderState::Ready);
  }
  EXPECT_TRUE(std::filesystem::exists(DataFile("exp1.trd")));

  // The video name gets its own extension: it must fit its buffer as well.
  RecordSomething();
  mark = Mark();
  EXPECT_EQ(tr_SaveData((std::string(248, 'v') + ".trd").c_str(), "", "", 0), RC_WRONG_PARAMETER);
  ExpectCommandsSince(mark, {});
}

struct SaveCase {
  std::string fileName;
  const char* description;
  const char* user;
  int overwrite;
  std::string sent;   // the exact datagram
  std::string saved;  // the file that appears in the data folder
};

TEST_F(RecordingThreads, SaveSendsTheNameAndOnlyTheFieldsItNeeds) {
  const std::string longest(251, 'n');  // with ".trd": 255 characters, the most that fits
  const SaveCase cases[] = {
      {"exp1", "", "", 0, "ET_SAV \"exp1.trd\"\n", "exp1.trd"},
      {"exp2.trd", "", "", 0, "ET_SAV \"exp2.trd\"\n", "exp2.trd"},
      {"", "", "", 0, "ET_SAV \"tmp.trd\"\n", "tmp.trd"},
      {".trd", "", "", 1, "ET_SAV \"tmp.trd\" \"\" \"\" \"OVR\"\n", "tmp.trd"},
      {"exp3", "d", "", 0, "ET_SAV \"exp3.trd\" \"d\"\n", "exp3.trd"},
      {"exp3", "d", "", 1, "ET_SAV \"exp3.trd\" \"d\" \"\" \"OVR\"\n", "exp3.trd"},
      {"exp4", "", "anna", 0, "ET_SAV \"exp4.trd\" \"\" \"anna\"\n", "exp4.trd"},
      {"exp5", "first run", "anna", 1, "ET_SAV \"exp5.trd\" \"first run\" \"anna\" \"OVR\"\n",
       "exp5.trd"},
      {longest, "", "", 0, "ET_SAV \"" + longest + ".trd\"\n", longest + ".trd"},
  };
  ConnectWithDataFolder(DeviceKind::Lyn);
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.sent);
    RecordSomething();
    const std::size_t mark = Mark();
    EXPECT_EQ(tr_SaveData(c.fileName.c_str(), c.description, c.user, c.overwrite), RC_SUCCESS);
    EXPECT_EQ(BytesSince(mark, "ET_SAV"), c.sent);
    EXPECT_EQ(simulator().dataRecorderState(), RecorderState::Ready);
    const std::string file = ReadTextFile(DataFile(c.saved));
    EXPECT_NE(file.find(std::string("## Description: ") + c.description + "\n"), std::string::npos);
    EXPECT_NE(file.find(std::string("## User: ") + c.user + "\n"), std::string::npos);
  }
}

// A server before 2.5.3 has no state query: the save goes out unchecked and
// its "ET_SAV" confirmation ends the wait.
TEST_F(RecordingThreads, ServerWithoutStateQuerySavesOnItsConfirmation) {
  ConnectWithDataFolder(DeviceKind::Lyn, {2, 5, 2});
  const std::size_t mark = Mark();
  ASSERT_EQ(tr_StartRecording(), RC_SUCCESS);
  ASSERT_EQ(tr_StopRecording(), RC_SUCCESS);
  EXPECT_EQ(tr_SaveData("old", "", "", 0), RC_SUCCESS);
  ExpectCommandsSince(mark, {"ET_REC", "ET_STP", "ET_SAV \"old.trd\""});
  EXPECT_TRUE(std::filesystem::exists(DataFile("old.trd")));
}

TEST_F(RecordingThreads, ContinueGluesTheCallersTextToTheWord) {
  ConnectTo(DeviceKind::Lyn);
  ASSERT_EQ(tr_StartRecording(), RC_SUCCESS);
  for (const std::string text : {" with blank", "glued", ""}) {
    SCOPED_TRACE(text);
    const std::size_t mark = Mark();
    EXPECT_EQ(tr_ContinueRecording(text.c_str()), RC_SUCCESS);
    ExpectCommandsSince(mark, {"ET_QRS", "ET_CNT" + text});
  }
}

TEST_F(RecordingThreads, RemarkAndEyetrackingCommands) {
  ConnectTo(DeviceKind::Lyn);
  std::size_t mark = Mark();
  EXPECT_EQ(tr_SendImageMessage("stimulus on"), RC_SUCCESS);
  EXPECT_EQ(BytesSince(mark, "ET_REM"), "ET_REM \"stimulus on\"\n\n");
  mark = Mark();
  EXPECT_EQ(tr_PauseEyetracking(), RC_SUCCESS);
  EXPECT_EQ(tr_ContinueEyetracking(), RC_SUCCESS);
  ExpectCommandsSince(mark, {"ET_GST PAUSE", "ET_GST RUN"});
}

// The server's language has no escape: a line feed, carriage return or
// double quote in a caller's text could end the command or a quoted field
// early and hand the server fields or commands the caller never meant.
TEST_F(RecordingThreads, TextsThatCouldChangeACommandAreRefusedUnsent) {
  const std::string tooLong(252, 'n');  // with ".trd" it would not fit 256 bytes
  const std::vector<std::pair<const char*, std::function<int()>>> calls = {
      {"null file name", [] { return tr_SaveData(nullptr, "", "", 0); }},
      {"null description", [] { return tr_SaveData("x", nullptr, "", 0); }},
      {"null user", [] { return tr_SaveData("x", "", nullptr, 0); }},
      {"overwrite 2", [] { return tr_SaveData("x", "", "", 2); }},
      {"overwrite -1", [] { return tr_SaveData("x", "", "", -1); }},
      {"quote in the name", [] { return tr_SaveData("x\" \"y", "", "", 0); }},
      {"description that would overwrite",
       [] { return tr_SaveData("x", "x\" \"\" \"OVR", "", 0); }},
      {"line feed in the user", [] { return tr_SaveData("x", "", "u\nET_CLR", 0); }},
      {"carriage return in the name", [] { return tr_SaveData("x\r", "", "", 0); }},
      {"name too long", [&] { return tr_SaveData(tooLong.c_str(), "", "", 0); }},
      {"null continue text", [] { return tr_ContinueRecording(nullptr); }},
      {"line feed in the continue text", [] { return tr_ContinueRecording("x\nET_CLR"); }},
      {"quote in the continue text", [] { return tr_ContinueRecording("\""); }},
      {"null remark", [] { return tr_SendImageMessage(nullptr); }},
      {"quote in the remark", [] { return tr_SendImageMessage("a\" \"b"); }},
      {"line feed in the remark", [] { return tr_SendImageMessage("a\nET_CLR"); }},
  };
  ConnectTo(DeviceKind::Lyn);
  ASSERT_EQ(tr_StartRecording(), RC_SUCCESS);
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    const std::size_t mark = Mark();
    EXPECT_EQ(call(), RC_WRONG_PARAMETER);
    ExpectCommandsSince(mark, {});
  }
}

const std::vector<std::pair<const char*, std::function<int()>>>& EveryRecordingCall() {
  static const std::vector<std::pair<const char*, std::function<int()>>> calls = {
      {"start", Start},
      {"stop", Stop},
      {"pause", Pause},
      {"continue", Continue},
      {"continue null", [] { return tr_ContinueRecording(nullptr); }},
      {"clear", Clear},
      {"save", Save},
      {"save null", [] { return tr_SaveData(nullptr, nullptr, nullptr, 5); }},
      {"pause tracking", tr_PauseEyetracking},
      {"continue tracking", tr_ContinueEyetracking},
  };
  return calls;
}

// The connection is checked first, before the device and the arguments.
TEST(Recording, EveryCallNeedsAConnection) {
  for (const auto& [name, call] : EveryRecordingCall()) {
    EXPECT_EQ(call(), RC_NOT_CONNECTED) << name;
  }
  EXPECT_EQ(tr_SendImageMessage("x"), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_SendImageMessage(nullptr), RC_NOT_CONNECTED);
}

TEST_F(RecordingThreads, UnknownDeviceIsRefusedButTakesRemarks) {
  ConnectTo(DeviceKind::Unknown);
  const std::size_t mark = Mark();
  for (const auto& [name, call] : EveryRecordingCall()) {
    EXPECT_EQ(call(), RC_WRONG_DEVICE) << name;
  }
  EXPECT_EQ(tr_SendImageMessage("x"), RC_SUCCESS);
  ExpectCommandsSince(mark, {"ET_REM \"x\"\n"});
}

// tr_Disconnect from another thread ends a save the server never finishes:
// here it refuses to overwrite an existing file and keeps the recording.
TEST_F(RecordingThreads, DisconnectEndsAWaitForASaveThatNeverEnds) {
  ConnectAndRecordUnderATakenName("kept");
  const std::size_t mark = Mark();
  std::thread disconnector([this, mark] {
    simulator().waitForReceived([](const sim::ReceivedDatagram& d) { return d.word() == "ET_SAV"; },
                                5s, mark);
    std::this_thread::sleep_for(300ms);
    tr_Disconnect();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tr_SaveData("kept", "", "", 0), RC_NOT_CONNECTED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  disconnector.join();
  EXPECT_EQ(simulator().dataRecorderState(), RecorderState::Finish) << "nothing was saved";
}

// The server answers nothing to a save it refuses (an existing name without
// overwrite): the call ends after the standard wait, the save re-sent once,
// and the recording is still there to be saved under another name.
TEST_F(RecordingThreads, RefusedSaveReturns131AfterTheStandardWait) {
  ConnectAndRecordUnderATakenName("taken");
  const std::size_t mark = Mark();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tr_SaveData("taken", "", "", 0), RC_RESPONSE_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
  int saves = 0;
  for (const std::string& command : CommandsSince(mark)) saves += command.starts_with("ET_SAV");
  EXPECT_EQ(saves, 2) << "the save goes out once more after the first 1500 ms";
  EXPECT_EQ(simulator().dataRecorderState(), RecorderState::Finish);
  EXPECT_EQ(tr_SaveData("taken", "", "", 1), RC_SUCCESS) << "overwriting is allowed";
}

// Two seconds of samples with a remark in the middle, saved and read back
// from the simulator's data file.
TEST_F(RecordingThreads, RecordedSamplesAndRemarkReachTheDataFile) {
  constexpr int kRate = 500;
  ConnectWithDataFolder(DeviceKind::Lyn);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(tr_StartRecording(), RC_SUCCESS);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(tr_SendImageMessage("stimulus on"), RC_SUCCESS);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(tr_StopRecording(), RC_SUCCESS);
  const double recordedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(tr_SaveData("session", "two seconds", "lab", 0), RC_SUCCESS);

  const std::string file = ReadTextFile(DataFile("session.trd"));
  const std::vector<std::string> samples = LinesStartingWith(file, "SMP ");
  // The recorder ran for at least the two seconds slept, at most for the
  // whole time the calls took.
  EXPECT_GE(samples.size(), static_cast<std::size_t>(0.9 * 2 * kRate));
  EXPECT_LE(samples.size(), static_cast<std::size_t>(recordedSeconds * kRate * 1.05 + 10));
  const std::vector<std::string> remarks = LinesStartingWith(file, "MSG ");
  ASSERT_EQ(remarks.size(), 1u);
  EXPECT_TRUE(remarks[0].ends_with(" \"stimulus on\"")) << remarks[0];
  // The remark lies between the samples, about a second in.
  const auto at = file.find(remarks[0]);
  const std::size_t samplesBefore = LinesStartingWith(file.substr(0, at), "SMP ").size();
  EXPECT_GT(samplesBefore, static_cast<std::size_t>(0.8 * kRate));
  EXPECT_LT(samplesBefore, samples.size());
  EXPECT_NE(file.find("## Description: two seconds\n"), std::string::npos);
}

}  // namespace
}  // namespace tiravo::test
