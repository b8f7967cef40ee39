// Recorder states and saved data files.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "raw_udp_client.h"

namespace tiravo::sim::test {
namespace {

class Recording : public SimulatorTest {
 protected:
  // Without gaze error, so that the file holds the scripted positions.
  void SetUp() override {
    // At 500 samples a second one sample falls every 2 ms, which the sample counts in the tests
    // below build on.
    startSimulator(
        {.sampleRate = 500, .dataDirectory = data.path(), .gazeError = GazeError::none()});
  }

  // A missing reply becomes a text that no expected state equals, so the comparison fails with a
  // readable message.
  std::string states() { return ask("ET_QRS", "ET_QRS").value_or("no reply"); }

  // Records for a moment and stops, leaving the recorder in FINISH.
  void recordSomething() {
    // Needs a recorder in READY, since "ET_REC" is refused in FINISH. A failed check leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(ask("ET_REC", "ET_REC"), "ET_REC");
    // Lets about 50 samples be recorded and takes the datagrams that arrive meanwhile off the
    // socket.
    client.collect(100ms);
    ASSERT_EQ(ask("ET_STP", "ET_STP"), "ET_STP");
  }

  TemporaryFolder data;
};

// The rows form one sequence: each starts in the state the row before it left, so a row cannot be
// moved or dropped on its own. In the "ET_QRS" reply the first state belongs to the data recorder
// and the second to the video recorder.
TEST_F(Recording, StatesFollowTheCommands) {
  struct Step {
    const char* command;
    const char* reply;  // nullptr: refused, no reply
    const char* states;
  };
  const Step steps[] = {
      {"ET_STP", nullptr, "ET_QRS READY READY"},  // nothing to stop
      {"ET_CLR", "ET_CLR", "ET_QRS READY READY"},
      {"ET_REC", "ET_REC", "ET_QRS RECORDING READY"},
      {"ET_REC", "ET_REC", "ET_QRS RECORDING READY"},  // a re-sent command is confirmed again
      {"ET_CLR", nullptr, "ET_QRS RECORDING READY"},   // not while recording
      {"ET_PSE", "ET_PSE", "ET_QRS RECORDING READY"},
      {"ET_CNT go on", "ET_CNT", "ET_QRS RECORDING READY"},
      {"ET_STP", "ET_STP", "ET_QRS FINISH READY"},
      {"ET_REC", nullptr, "ET_QRS FINISH READY"},      // the buffer holds unsaved data
      {"ET_CNT", "ET_CNT", "ET_QRS RECORDING READY"},  // appends to the finished recording
      {"ET_STP", "ET_STP", "ET_QRS FINISH READY"},
      {"ET_CLR", "ET_CLR", "ET_QRS READY READY"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    // A reply is recognised by the six characters of the command word, so "ET_CNT go on" waits for
    // "ET_CNT".
    const std::string word = std::string(step.command).substr(0, 6);
    // An expected reply ends the wait as soon as it arrives, so a second costs nothing. A refusal
    // has to sit out its whole wait, which is therefore kept short.
    const auto reply = ask(step.command, word, step.reply ? 1000ms : 150ms);
    if (step.reply) {
      EXPECT_EQ(reply, step.reply);
    } else {
      EXPECT_FALSE(reply);
    }
    // Asked after refusals too, which shows that a refused command changed nothing and that the
    // simulator still answers.
    EXPECT_EQ(states(), step.states);
  }
}

TEST_F(Recording, VideoRecorderBelongsToSceneCameraTrackers) {
  EXPECT_FALSE(ask("ET_VRE", "ET_VRE", 150ms));
  // Changes the device of the running simulator, so the same command is refused before and
  // confirmed after.
  sim->configure([](auto& s) { s.device = DeviceKind::Orm; });
  EXPECT_EQ(ask("ET_VRE", "ET_VRE"), "ET_VRE");
  EXPECT_EQ(states(), "ET_QRS READY RECORDING");
  EXPECT_EQ(ask("ET_VST", "ET_VST"), "ET_VST");
  EXPECT_EQ(ask("ET_VSV exp1.avi \"OVR\"", "ET_VSV"), "ET_VSV");
  EXPECT_EQ(states(), "ET_QRS READY READY");
}

// One line split as a CSV reader with a blank as delimiter splits it: a
// field in double quotes may hold blanks, and "" in it stands for one quote.
std::vector<std::string> splitCsvLine(const std::string& line) {
  // Starts with one cell, so an empty line gives one empty cell and two blanks in a row give an
  // empty cell between them. The line MSG 5 "a ""b"" c" gives three cells: MSG, 5 and a "b" c.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Has to come before the plain quote case, which would otherwise close and reopen the field
    // and lose the quote.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// A data file read the way a CSV reader with a blank as delimiter reads it,
// after the "##" lines: each line kind has the columns its "## Columns" line
// names.
struct DataFile {
  std::map<std::string, std::vector<std::string>> columns;  // by line tag
  std::vector<std::string> header;                          // the "##" lines
  struct Row {
    std::map<std::string, std::string> values;  // by column name
    // The line as read, kept for failure messages.
    std::string line;
  };
  std::vector<Row> rows;

  // The fatal checks only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE. A
  // "## Columns" line must come before the first row of its kind.
  void read(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.starts_with("##")) {
        header.push_back(line);
        constexpr std::string_view kColumns = "## Columns ";
        const auto colon = line.find(": ");
        // In "## Columns SMP: tag time_us" the prefix takes 11 characters and the colon is at 14,
        // so the tag is the 3 characters from 11 and the names begin at 16. The prefix is tested
        // first because in a line such as "## Device: LYN USB" the colon comes earlier and the
        // subtraction would wrap around.
        if (line.starts_with(kColumns) && colon != std::string::npos) {
          columns[line.substr(kColumns.size(), colon - kColumns.size())] =
              splitTokens(line.substr(colon + 2));
        }
        continue;
      }
      const std::string tag = line.substr(0, line.find(' '));
      // Checked before the lookup below, because operator[] would add an empty entry for an
      // unknown tag.
      ASSERT_TRUE(columns.contains(tag)) << "a line of a kind without columns: " << line;
      const std::vector<std::string>& names = columns[tag];
      const std::vector<std::string> cells = splitCsvLine(line);
      // Keeps cells[column] in range below, and catches a text with blanks that was written
      // without quotes.
      ASSERT_EQ(cells.size(), names.size()) << line;
      Row row{{}, line};
      for (std::size_t column = 0; column < names.size(); ++column) {
        row.values[names[column]] = cells[column];
      }
      rows.push_back(std::move(row));
    }
  }

  // The pointers refer into rows, so they hold only while the DataFile lives and nothing more is
  // read into it. Each kind of line needs a column named "tag", or at() throws.
  std::vector<const Row*> rowsOf(const std::string& tag) const {
    std::vector<const Row*> found;
    for (const Row& row : rows) {
      if (row.values.at("tag") == tag) found.push_back(&row);
    }
    return found;
  }
};

TEST_F(Recording, SavedFileNamesItsColumnsAndHoldsSamplesFixationsAndRemarks) {
  // The first position lasts 120 ms, so its fixation ends within the recording; the second lasts
  // 10 seconds and is still held when the recording stops.
  sim->setGazePath({{120ms, 200, 200}, {10s, 900, 500}});
  send("ET_FIX 80 50");
  ASSERT_EQ(ask("ET_REC", "ET_REC"), "ET_REC");
  client.collect(300ms);
  send("ET_REM \"stimulus on\"\n");
  client.collect(50ms);
  // A monocular stretch: the same columns, the other eye's read 0.
  ASSERT_TRUE(ask("ET_BIN MONOCULAR LEFT", "ET_BIN"));
  client.collect(100ms);
  ASSERT_EQ(ask("ET_STP", "ET_STP"), "ET_STP");
  ASSERT_EQ(ask("ET_SAV \"exp1.trd\" \"first run\" \"anna\"", "ET_SAV"), "ET_SAV");
  EXPECT_EQ(states(), "ET_QRS READY READY");

  DataFile file;
  // A file that cannot be parsed ends the test here, before the checks below look at incomplete
  // rows.
  ASSERT_NO_FATAL_FAILURE(file.read(tiravo::test::ReadTextFile(data.path() / "exp1.trd")));
  ASSERT_FALSE(file.header.empty());
  EXPECT_EQ(file.header.front(), "## TIRAVO-SIM DATA 2");
  for (const char* line : {"## Device: LYN USB", "## Sample rate: 500", "## Description: first run",
                           "## User: anna"}) {
    EXPECT_NE(std::find(file.header.begin(), file.header.end(), line), file.header.end()) << line;
  }
  EXPECT_EQ(file.columns.at("SMP"),
            splitTokens("tag time_us eye left_gaze_x right_gaze_x left_gaze_y right_gaze_y "
                        "left_pupil_size_x right_pupil_size_x left_pupil_size_y right_pupil_size_y "
                        "left_eye_x right_eye_x left_eye_y right_eye_y left_eye_z right_eye_z "
                        "left_pupil_x right_pupil_x left_pupil_y right_pupil_y "
                        "left_pupil_mm right_pupil_mm validity"));
  EXPECT_EQ(file.columns.at("FIX"), splitTokens("tag time_us eye start_us end_us duration_us x y"));
  EXPECT_EQ(file.columns.at("MSG"), splitTokens("tag time_us text"));

  long long previous = 0;
  for (const DataFile::Row& row : file.rows) {
    const long long time = std::stoll(row.values.at("time_us"));
    // Equal times are allowed, since a sample and an event may fall on the same microsecond.
    EXPECT_GE(time, previous) << row.line;  // in time order
    previous = time;
  }
  const auto samples = file.rowsOf("SMP");
  // The three stretches of 300, 50 and 100 ms would give about 225 samples; the wide bounds leave
  // room for a slow or busy machine.
  EXPECT_GT(samples.size(), 100u);  // about 450 ms at 500 Hz
  EXPECT_LT(samples.size(), 400u);
  int binocular = 0, leftOnly = 0;
  for (const DataFile::Row* sample : samples) {
    const std::string& eye = sample->values.at("eye");
    binocular += eye == "b";
    leftOnly += eye == "l";
    if (eye == "l") {
      EXPECT_EQ(sample->values.at("right_gaze_x"), "0.00") << sample->line;
      EXPECT_EQ(sample->values.at("validity"), "1") << sample->line;
    }
  }
  EXPECT_GT(binocular, 0);
  EXPECT_GT(leftOnly, 0);

  const auto remarks = file.rowsOf("MSG");
  ASSERT_EQ(remarks.size(), 1u);
  // One cell without its quotes, although the remark holds a blank: the file must have quoted it
  // for splitCsvLine to return it whole.
  EXPECT_EQ(remarks[0]->values.at("text"), "stimulus on");

  // Each eye's fixation on (200, 200) started and ended, that on (900, 500)
  // started; the right eye's ended when it stopped being tracked.
  std::map<std::string, std::string> fixationsOfEye;
  for (const DataFile::Row* fixation : file.rowsOf("FIX")) {
    const auto& values = fixation->values;
    // A fixation can have two rows, one for its start with an end time of 0 and one for its end
    // with the real time and duration.
    const bool end = values.at("end_us") != "0";
    // Builds one text for each eye in file order, so a single comparison covers the kind, the
    // position and the sequence of its rows.
    fixationsOfEye[values.at("eye")] += (end ? "end " : "start ") + values.at("x") + " ";
    if (end) {
      EXPECT_EQ(std::stoll(values.at("duration_us")),
                std::stoll(values.at("end_us")) - std::stoll(values.at("start_us")));
    } else {
      EXPECT_EQ(values.at("duration_us"), "0");
    }
  }
  // The left eye's second fixation has no end row, because it was still going on when the
  // recording stopped.
  EXPECT_EQ(fixationsOfEye["l"], "start 200.00 end 200.00 start 900.00 ");
  EXPECT_EQ(fixationsOfEye["r"], "start 200.00 end 200.00 start 900.00 end 900.00 ");
}

// A refused save must leave both sides untouched: the old file keeps its content and the recorder
// its data, so the same recording can be saved again with "OVR".
TEST_F(Recording, AnExistingFileIsKeptUnlessTheSaveSaysOverwrite) {
  { std::ofstream(data.path() / "taken.trd") << "precious"; }
  recordSomething();
  EXPECT_FALSE(ask("ET_SAV \"taken.trd\" \"\" \"\"", "ET_SAV", 300ms));
  EXPECT_EQ(tiravo::test::ReadTextFile(data.path() / "taken.trd"), "precious");
  EXPECT_EQ(states(), "ET_QRS FINISH READY");  // the recording is still there

  EXPECT_EQ(ask("ET_SAV \"taken.trd\" \"\" \"\" \"OVR\"", "ET_SAV"), "ET_SAV");
  // rfind with position 0 matches only at the very start, so this checks that the file now begins
  // with the data header.
  EXPECT_EQ(tiravo::test::ReadTextFile(data.path() / "taken.trd").rfind("## TIRAVO-SIM DATA 2\n", 0), 0u);
  // Only the file itself: no temporary left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(Recording, FileNamesThatLeaveTheDataFolderAreRefused) {
  TemporaryFolder outside;
  recordSomething();
  // Covers an empty name, parent and absolute paths, both kinds of slash, a line break, and a name
  // of 304 characters, longer than the 255 bytes that common file systems allow.
  const std::string escapes[] = {
      "",
      "..",
      "../escaped.trd",
      (outside.path() / "absolute.trd").string(),
      "sub/dir.trd",
      "back\\slash.trd",
      "line\nbreak.trd",
      std::string(300, 'a') + ".trd",
  };
  for (const std::string& name : escapes) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ask("ET_SAV \"" + name + "\"", "ET_SAV", 200ms));
    // The recorder must stay in FINISH, or the next name would be refused for want of data and not
    // for the name itself.
    EXPECT_EQ(states(), "ET_QRS FINISH READY");
  }
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
  // "../escaped.trd" would land in the parent of the data folder, which the two checks above do
  // not look at.
  EXPECT_FALSE(std::filesystem::exists(data.path().parent_path() / "escaped.trd"));
  // The kept recording can still be saved under a good name.
  EXPECT_EQ(ask("ET_SAV \"good.trd\"", "ET_SAV"), "ET_SAV");
  EXPECT_TRUE(std::filesystem::exists(data.path() / "good.trd"));
}

TEST_F(Recording, ASymlinkInTheDataFolderIsNotFollowed) {
  TemporaryFolder outside;
  // The link's target does not exist, so a test for an existing file that follows links would take
  // the name to be free. The save must be refused all the same.
  std::filesystem::create_symlink(outside.path() / "target.trd", data.path() / "link.trd");
  recordSomething();
  EXPECT_FALSE(ask("ET_SAV \"link.trd\"", "ET_SAV", 200ms));
  // With "OVR" the link itself gives way to the saved file; the checks below see that nothing was
  // written at its target.
  EXPECT_EQ(ask("ET_SAV \"link.trd\" \"\" \"\" \"OVR\"", "ET_SAV"), "ET_SAV");
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "target.trd"));
  EXPECT_FALSE(std::filesystem::is_symlink(data.path() / "link.trd"));
}

// Uses a simulator of its own instead of the fixture, because the start itself is under test and
// has to fail in two of the cases.
TEST(DataFolder, IsCreatedAtStartOrStopsTheStart) {
  TemporaryFolder folder;
  const auto nested = folder.path() / "new" / "data";
  Simulator created({.dataDirectory = nested});
  created.start();
  EXPECT_TRUE(created.running());
  EXPECT_TRUE(std::filesystem::is_directory(nested));

  { std::ofstream(folder.path() / "plain-file") << "not a folder"; }
  // Two ways to fail: the folder's own name is taken by a file, and its parent is a file.
  for (const auto& impossible :
       {folder.path() / "plain-file", folder.path() / "plain-file" / "d"}) {
    SCOPED_TRACE(impossible.string());
    Simulator refused({.dataDirectory = impossible});
    try {
      refused.start();
      // Reached only if start() returns without throwing.
      ADD_FAILURE() << "started without its data folder";
    } catch (const std::runtime_error& error) {
      // Compares only the beginning of the message, so a reason may follow the path.
      EXPECT_EQ(std::string(error.what())
                    .rfind("cannot create the data folder " + impossible.string(), 0),
                0u)
          << error.what();
    }
    // A start that threw must not leave the simulator marked as running.
    EXPECT_FALSE(refused.running());
  }
}

}  // namespace
}  // namespace tiravo::sim::test
