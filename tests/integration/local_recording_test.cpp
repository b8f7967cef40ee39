// The local recording against the simulator: the files hold every sample
// and remark the simulator sent and got, in order; a folder that cannot be
// written, files that exist and a write that fails mid-recording give the
// error and leave the connection alone.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "eventually.h"
#include "simulator_fixture.h"
#include "temp_dir.h"
#include "text_files.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// Empty parts between separators are kept, so columns keep their index, but a separator at the end
// adds no part: "a,,b" gives three parts and "a," gives one. An empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// The rows of a gzip file (any number of members), each split at tabs.
std::vector<std::vector<std::string>> GzipRows(const std::filesystem::path& path) {
  gzFile file = gzopen(path.string().c_str(), "rb");
  // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. The
  // null checks below let a missing file end as zero rows.
  EXPECT_NE(file, nullptr) << path;
  std::string text;
  char buffer[65536];
  int read = 0;
  // gzread returns 0 at the end and a negative number on an error, and the loop ends on both. The
  // check of gzclose then reports a file that stops in the middle of a member.
  while (file != nullptr && (read = gzread(file, buffer, sizeof buffer)) > 0)
    text.append(buffer, read);
  if (file != nullptr) {
    EXPECT_EQ(gzclose(file), Z_OK) << path;
  }
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Split(text, '\n')) rows.push_back(Split(line, '\t'));
  return rows;
}

// Microseconds of the steady clock, the scale of the local time that the recording writes beside
// each remark.
std::int64_t Steady() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// An "ET_SPL" as the simulator sent it, read by the field list of the
// library's "ET_FRM": the time stamp and each eye's gaze.
struct SentSample {
  std::int64_t timestamp = 0;
  double gaze[2][2] = {{0, 0}, {0, 0}};  // [left, right][x, y]
};

// Walks the field list and the tokens in step, with `at` on the next unread token. For the fields
// "%TU %ET %SX %SY" and "ET_SPL 5000 b 1 2 3 4" the time is 5000, the left gaze (1, 3) and the
// right (2, 4). Gives nothing for another datagram or when the tokens run out before the fields
// do.
std::optional<SentSample> ParseSample(const std::vector<std::string>& fields,
                                      const std::string& datagram) {
  std::vector<std::string> tokens = Split(datagram, ' ');
  if (tokens.empty() || tokens[0] != "ET_SPL") return std::nullopt;
  SentSample sample;
  std::size_t at = 1;
  // Applies until a "%ET" is read: two values for each field.
  std::string eyes = "b";
  for (const std::string& field : fields) {
    if (at >= tokens.size()) return std::nullopt;
    if (field == "%TU") {
      sample.timestamp = std::stoll(tokens[at++]);
    } else if (field == "%ET") {
      eyes = tokens[at++];
    } else if (field == "%IP") {
      ++at;
    } else if (field == "%PD") {
      // "%PD" takes three tokens and "%IP" one, whichever eyes are sent. Every other field takes
      // one token for each eye, and a wrong step here would shift all fields after it.
      at += 3;
    } else {
      const std::size_t values = eyes == "b" ? 2 : 1;
      if (field == "%SX" || field == "%SY") {
        const int axis = field == "%SX" ? 0 : 1;
        for (std::size_t v = 0; v < values && at + v < tokens.size(); ++v) {
          // A lone right eye has its value at v = 0 but belongs in row 1. For "l" and "b" v is
          // already the row.
          const int eye = eyes == "r" ? 1 : static_cast<int>(v);
          sample.gaze[eye][axis] = std::stod(tokens[at + v]);
        }
      }
      at += values;
    }
  }
  return sample;
}

// The datagrams the simulator sends, kept for comparing.
class SentDatagrams {
 public:
  // Called from the simulator's sending side while the test may read, hence the lock. The text is
  // copied, because a view does not own its characters.
  void Observe(std::string_view datagram) {
    if (datagram.rfind("ET_SPL ", 0) != 0) return;
    std::lock_guard guard(lock_);
    samples_.emplace_back(datagram);
  }
  std::vector<std::string> Samples() {
    std::lock_guard guard(lock_);
    return samples_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> samples_;
};

// The caller must set the size before the call. A failed recording makes the call return its error
// and still fill the status, so such a test passes that code as `expected`.
LocalRecordingStatusStruct Status(int expected = RC_SUCCESS) {
  LocalRecordingStatusStruct status{};
  status.size = sizeof status;
  EXPECT_EQ(tr_GetLocalRecordingStatus(&status), expected);
  return status;
}

class LocalRecordingTest : public SimulatorTest {
 protected:
  void StartStreaming() {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.gazeError = sim::GazeError::none();
    StartSimulator(config);
    // Set before the connect, so that no sample of the stream is sent unobserved. The rows are
    // later searched in this list.
    simulator().setSendObserver([this](std::string_view d) { sent_.Observe(d); });
    ASSERT_EQ(Connect(), RC_SUCCESS);
    // Samples stream and the clock estimate exists.
    ClockOffsetStruct clock{};
    clock.size = sizeof clock;
    ASSERT_TRUE(Eventually([&] { return tr_GetClockOffset(&clock) == RC_SUCCESS; }, 10s));
  }

  void TearDown() override {
    tr_StopLocalRecording();
    // The observer points into this fixture, whose members are destroyed before the base class, so
    // it must be taken off first.
    simulator().setSendObserver({});
    SimulatorTest::TearDown();
  }

  // The list of the first "ET_FRM" received, without its quotes; empty if none came. The order of
  // the fields is what ParseSample needs to read a sample.
  std::vector<std::string> SampleFields() {
    for (const std::string& command : CommandsReceived()) {
      if (command.rfind("ET_FRM ", 0) != 0) continue;
      std::string list = command.substr(7);
      if (list.size() >= 2 && list.front() == '"') list = list.substr(1, list.size() - 2);
      return Split(list, ' ');
    }
    return {};
  }

  std::vector<std::string> RemarksReceived() {
    std::vector<std::string> remarks;
    for (const std::string& command : CommandsReceived()) {
      if (command.rfind("ET_REM \"", 0) != 0) continue;
      // The opening quote is at index 7 and the text starts at 8: in ET_REM "abc" the last quote
      // is at 11, which gives 3 characters. Searching from the back keeps quotes inside the
      // remark, and an end of 7 means that there is no closing quote.
      const std::size_t end = command.rfind('"');
      if (end <= 7) continue;
      remarks.push_back(command.substr(8, end - 8));
    }
    return remarks;
  }

  SentDatagrams sent_;
  TempDir dir_;
};

TEST_F(LocalRecordingTest, FilesHoldEverySampleAndRemarkInOrder) {
  StartStreaming();
  ASSERT_EQ(tr_SetViewingGeometry(531.0, 299.0, 600.0), RC_SUCCESS);
  const std::filesystem::path dataset = dir_.path() / "dataset";
  ASSERT_EQ(tr_StartLocalRecording(dataset.string().c_str(), "07", "b", "reading", "x1", 2),
            RC_SUCCESS);
  // Another subject would give other files, but only one recording can run at a time.
  EXPECT_EQ(tr_StartLocalRecording(dataset.string().c_str(), "08", "", "reading", "", 0),
            RC_LOCAL_RECORDING_RUNNING);
  // `before` and `after` enclose the call that sent the remark; the local time in the file must
  // lie between them.
  struct Sent {
    std::string text;
    std::int64_t before;
    std::int64_t after;
  };
  std::vector<Sent> remarks;
  for (int i = 0; i < 8; ++i) {
    Sent remark{"remark " + std::to_string(i) + " of the test", Steady(), 0};
    ASSERT_EQ(tr_SendImageMessage(remark.text.c_str()), RC_SUCCESS);
    remark.after = Steady();
    remarks.push_back(remark);
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(Eventually([] { return Status().samplesWritten > 0; }, 10s));
  ASSERT_EQ(tr_StopLocalRecording(), RC_SUCCESS);
  EXPECT_EQ(tr_StopLocalRecording(), RC_NO_VALID_DATA);
  const LocalRecordingStatusStruct status = Status();

  // Each argument of the start becomes a part of the path: subject 07, session b, task reading,
  // acquisition x1 and run 2.
  const std::filesystem::path folder = dataset / "sub-07" / "ses-b" / "beh";
  const std::string prefix = "sub-07_ses-b_task-reading_acq-x1_run-2";
  const std::vector<std::string> fields = SampleFields();
  ASSERT_FALSE(fields.empty());
  std::vector<SentSample> sentSamples;
  for (const std::string& datagram : sent_.Samples()) {
    if (auto sample = ParseSample(fields, datagram)) sentSamples.push_back(*sample);
  }

  for (int eye = 0; eye < 2; ++eye) {
    SCOPED_TRACE(eye == 0 ? "eye1" : "eye2");
    const auto rows =
        GzipRows(folder / (prefix + "_recording-eye" + std::to_string(eye + 1) + "_physio.tsv.gz"));
    ASSERT_EQ(static_cast<std::int64_t>(rows.size()), status.samplesWritten);
    // The rows are a run of the sent samples without a gap, in order.
    std::size_t first = 0;
    // The stream ran before the recording started, so the first row is some later sent sample. If
    // it is the 40th, first is 39 and row i must equal sent sample 39 + i. rows[0] exists because
    // the wait above saw samples written and the counts agree.
    while (first < sentSamples.size() && sentSamples[first].timestamp != std::stoll(rows[0][0])) {
      ++first;
    }
    ASSERT_LT(first, sentSamples.size());
    // Keeps the index first + i inside the list in the loop below.
    ASSERT_LE(first + rows.size(), sentSamples.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const SentSample& expected = sentSamples[first + i];
      ASSERT_EQ(rows[i].size(), 7u) << "row " << i;
      ASSERT_EQ(std::stoll(rows[i][0]), expected.timestamp) << "row " << i;
      for (int axis = 0; axis < 2; ++axis) {
        const double value = expected.gaze[eye][axis];
        // A gaze value of 0 is written as "n/a" and not as a number. Columns 1 and 2 hold x and y.
        if (value == 0.0) {
          EXPECT_EQ(rows[i][1 + axis], "n/a") << "row " << i;
        } else {
          // Compared exactly: the written text must give back the same double as the text the
          // simulator sent.
          EXPECT_EQ(std::stod(rows[i][1 + axis]), value) << "row " << i;
        }
      }
    }
  }

  // The remarks, in the order sent, in each eye's events and in the task's.
  const std::vector<std::string> received = RemarksReceived();
  ASSERT_EQ(received.size(), remarks.size());
  EXPECT_EQ(status.remarksWritten, static_cast<std::int64_t>(remarks.size()));
  for (int eye = 1; eye <= 2; ++eye) {
    std::vector<std::vector<std::string>> messages;
    for (auto& row : GzipRows(
             folder / (prefix + "_recording-eye" + std::to_string(eye) + "_physioevents.tsv.gz"))) {
      ASSERT_EQ(row.size(), 8u);
      // The events file may hold rows of other types, so only the message rows are counted and
      // compared.
      if (row[2] == "message") messages.push_back(row);
    }
    ASSERT_EQ(messages.size(), remarks.size());
    std::int64_t previousOnset = 0;
    for (std::size_t i = 0; i < remarks.size(); ++i) {
      EXPECT_EQ(messages[i][3], received[i]);
      EXPECT_EQ(messages[i][3], remarks[i].text);
      const std::int64_t local = std::stoll(messages[i][4]);
      EXPECT_GE(local, remarks[i].before);
      EXPECT_LE(local, remarks[i].after);
      const std::int64_t onset = std::stoll(messages[i][0]);
      // Starting from 0, this asks for positive onsets that strictly increase, which the 200 ms
      // between the remarks allows.
      EXPECT_GT(onset, previousOnset);
      previousOnset = onset;
    }
  }
  std::ifstream taskEvents(folder / (prefix + "_events.tsv"));
  std::string line;
  std::getline(taskEvents, line);
  EXPECT_EQ(line, "onset\tduration\ttrial_type\tmessage");
  for (const Sent& remark : remarks) {
    // The task's file holds the remarks alone, one row each straight after the header, with the
    // text in the last column.
    ASSERT_TRUE(std::getline(taskEvents, line));
    EXPECT_EQ(Split(line, '\t').back(), remark.text);
  }

  EXPECT_EQ(status.samplesLost, 0);
  EXPECT_EQ(status.eventsLost, 0);
  EXPECT_EQ(status.remarksLost, 0);
  EXPECT_EQ(status.running, 0);
  std::int64_t dataBytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") dataBytes += entry.file_size();
  }
  const std::string header = "onset\tduration\ttrial_type\tmessage\n";
  // The byte count covers the data files without the JSON files and without the header line of the
  // task's events, which is 34 bytes long.
  EXPECT_EQ(status.bytesWritten + static_cast<std::int64_t>(header.size()), dataBytes);
  EXPECT_TRUE(std::filesystem::exists(dataset / "dataset_description.json"));
}

TEST_F(LocalRecordingTest, RefusedStartsChangeNothing) {
  StartStreaming();
  // A file where a folder must go: no folder can be made below it.
  const std::filesystem::path blocker = dir_.path() / "blocker";
  std::ofstream(blocker) << "x";
  const std::string below = (blocker / "dataset").string();
  EXPECT_EQ(tr_StartLocalRecording(below.c_str(), "01", nullptr, "t", nullptr, 0),
            RC_LOCAL_RECORDING_NOT_WRITTEN);
  const std::string dataset = (dir_.path() / "dataset").string();
  // Subjects with a path separator, "..", empty or null, a task with the "_" that separates the
  // parts of a file name, and run numbers out of range. The run 0 in the other rows is valid and
  // means no run part.
  for (const auto& [subject, task, run] :
       std::vector<std::tuple<const char*, const char*, int>>{{"0/1", "t", 0},
                                                              {"..", "t", 0},
                                                              {"01", "a_b", 0},
                                                              {"", "t", 0},
                                                              {"01", "t", -1},
                                                              {"01", "t", 100000},
                                                              {nullptr, "t", 0}}) {
    EXPECT_EQ(tr_StartLocalRecording(dataset.c_str(), subject, nullptr, task, nullptr, run),
              RC_WRONG_PARAMETER)
        << (subject ? subject : "null") << " " << task << " " << run;
  }
  // The arguments are checked before the first folder is made.
  EXPECT_FALSE(std::filesystem::exists(dataset));
  EXPECT_EQ(tr_StopLocalRecording(), RC_NO_VALID_DATA);

  // A recording that exists is never replaced.
  ASSERT_EQ(tr_StartLocalRecording(dataset.c_str(), "01", nullptr, "t", nullptr, 0), RC_SUCCESS);
  ASSERT_EQ(tr_StopLocalRecording(), RC_SUCCESS);
  const auto physio =
      std::filesystem::path(dataset) / "sub-01/beh/sub-01_task-t_recording-eye1_physio.tsv.gz";
  // The size before the second start; an unchanged size afterwards shows that the file was neither
  // emptied nor appended to.
  const auto size = std::filesystem::file_size(physio);
  EXPECT_EQ(tr_StartLocalRecording(dataset.c_str(), "01", nullptr, "t", nullptr, 0),
            RC_LOCAL_RECORDING_NOT_WRITTEN);
  EXPECT_EQ(std::filesystem::file_size(physio), size);
  EXPECT_EQ(tr_IsConnected(), RC_SUCCESS);
}

TEST_F(LocalRecordingTest, DisconnectFinishesAndClosesTheFiles) {
  StartStreaming();
  const std::filesystem::path dataset = dir_.path() / "dataset";
  ASSERT_EQ(tr_StartLocalRecording(dataset.string().c_str(), "01", nullptr, "t", nullptr, 0),
            RC_SUCCESS);
  ASSERT_TRUE(Eventually([] { return Status().bytesWritten > 0; }, 10s));
  ASSERT_EQ(tr_Disconnect(), RC_SUCCESS);
  // The status stays readable after the disconnect and holds the final counts.
  const LocalRecordingStatusStruct status = Status();
  EXPECT_EQ(status.running, 0);
  EXPECT_EQ(tr_StopLocalRecording(), RC_NO_VALID_DATA);
  const std::filesystem::path folder = dataset / "sub-01" / "beh";
  const auto rows = GzipRows(folder / "sub-01_task-t_recording-eye1_physio.tsv.gz");
  EXPECT_EQ(static_cast<std::int64_t>(rows.size()), status.samplesWritten);
  const std::string text = ReadTextFile(folder / "sub-01_task-t_recording-eye1_physio.json");
  EXPECT_NE(text.find("\"Ended\": true"), std::string::npos) << text;
  EXPECT_EQ(tr_StartLocalRecording(dataset.string().c_str(), "02", nullptr, "t", nullptr, 0),
            RC_NOT_CONNECTED);
}

// A file size limit stands in for a full disk: writes past it fail.
TEST_F(LocalRecordingTest, FailedWriteEndsTheRecordingAndNothingElse) {
  StartStreaming();
  const std::string dataset = (dir_.path() / "dataset").string();
  ASSERT_EQ(tr_StartLocalRecording(dataset.c_str(), "01", nullptr, "t", nullptr, 0), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] { return Status().bytesWritten > 0; }, 10s));
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default this signal ends the process. Ignored, it lets the write past the limit return an
  // error, which the library can then report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  // The limit holds for each file, while bytesWritten is the sum over the data files, so they can
  // still grow a little before one reaches it. Only the soft limit changes, so it can be raised
  // again without privileges.
  limited.rlim_cur = static_cast<rlim_t>(Status().bytesWritten);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool ended = Eventually(
      [] {
        // Does not use Status(), which expects one fixed code: the call returns success until the
        // write fails and the error from then on.
        LocalRecordingStatusStruct now{};
        now.size = sizeof now;
        tr_GetLocalRecordingStatus(&now);
        return now.running == 0;
      },
      10s);
  // Restored before the assertion, so that a failure cannot leave the process with the limit. The
  // limit goes first, since a write past it under the default handler would end the process.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(ended);
  const LocalRecordingStatusStruct status = Status(RC_LOCAL_RECORDING_NOT_WRITTEN);
  EXPECT_EQ(status.error, RC_LOCAL_RECORDING_NOT_WRITTEN);
  EXPECT_EQ(tr_StopLocalRecording(), RC_LOCAL_RECORDING_NOT_WRITTEN);
  // The connection and its stream go on, and the files load to their end.
  EXPECT_EQ(tr_IsConnected(), RC_SUCCESS);
  GazeSampleStruct first{}, later{};
  ASSERT_EQ(tr_GetSample(&first), RC_SUCCESS);
  ASSERT_TRUE(Eventually(
      [&] { return tr_GetSample(&later) == RC_SUCCESS && later.timestamp > first.timestamp; }, 5s));
  const auto rows = GzipRows(std::filesystem::path(dataset) /
                             "sub-01/beh/sub-01_task-t_recording-eye1_physio.tsv.gz");
  // The file must still be a complete gzip file after the failed write, and the count must include
  // only the samples that can be read back from it.
  EXPECT_EQ(static_cast<std::int64_t>(rows.size()), status.samplesWritten);
}

}  // namespace
}  // namespace tiravo::test
