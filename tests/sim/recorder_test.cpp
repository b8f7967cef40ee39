// Recorder states and saved data files.
#include <fstream>
#include <sstream>

#include "raw_udp_client.h"

namespace tiravo::sim::test {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class Recording : public SimulatorTest {
 protected:
  void SetUp() override { startSimulator({.sampleRate = 500, .dataDirectory = data.path()}); }

  std::string states() { return ask("ET_QRS", "ET_QRS").value_or("no reply"); }

  // Records for a moment and stops, leaving the recorder in FINISH.
  void recordSomething() {
    ASSERT_EQ(ask("ET_REC", "ET_REC"), "ET_REC");
    client.collect(100ms);
    ASSERT_EQ(ask("ET_STP", "ET_STP"), "ET_STP");
  }

  TemporaryFolder data;
};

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
    const std::string word = std::string(step.command).substr(0, 6);
    const auto reply = ask(step.command, word, step.reply ? 1000ms : 150ms);
    if (step.reply) {
      EXPECT_EQ(reply, step.reply);
    } else {
      EXPECT_FALSE(reply);
    }
    EXPECT_EQ(states(), step.states);
  }
}

TEST_F(Recording, VideoRecorderBelongsToSceneCameraTrackers) {
  EXPECT_FALSE(ask("ET_VRE", "ET_VRE", 150ms));
  sim->setDevice(DeviceKind::Orm);
  EXPECT_EQ(ask("ET_VRE", "ET_VRE"), "ET_VRE");
  EXPECT_EQ(states(), "ET_QRS READY RECORDING");
  EXPECT_EQ(ask("ET_VST", "ET_VST"), "ET_VST");
  EXPECT_EQ(ask("ET_VSV exp1.avi \"OVR\"", "ET_VSV"), "ET_VSV");
  EXPECT_EQ(states(), "ET_QRS READY READY");
}

TEST_F(Recording, SavedFileHoldsHeaderSamplesAndRemarks) {
  ASSERT_EQ(ask("ET_REC", "ET_REC"), "ET_REC");
  client.collect(100ms);
  send("ET_REM \"stimulus on\"\n");
  client.collect(100ms);
  ASSERT_EQ(ask("ET_STP", "ET_STP"), "ET_STP");
  ASSERT_EQ(ask("ET_SAV \"exp1.trd\" \"first run\" \"anna\"", "ET_SAV"), "ET_SAV");
  EXPECT_EQ(states(), "ET_QRS READY READY");

  const std::string text = readFile(data.path() / "exp1.trd");
  for (const char* header :
       {"## TIRAVO-SIM DATA 1\n", "## Device: LYN USB\n", "## Sample rate: 500\n",
        "## Description: first run\n", "## User: anna\n",
        "## Date: ", "## Fields: %TU %ET %SX %SY %DX %DY %EX %EY %EZ %PX %PY %PD\n"}) {
    EXPECT_NE(text.find(header), std::string::npos) << header;
  }
  std::istringstream lines(text);
  std::string line;
  int samples = 0;
  long long previous = 0, remarkTime = 0, lastBeforeRemark = 0, firstAfterRemark = 0;
  while (std::getline(lines, line)) {
    const auto tokens = splitTokens(line);
    if (tokens.empty() || tokens[0] == "##") continue;
    const long long time = std::stoll(tokens.at(1));
    EXPECT_GE(time, previous);  // in time order
    previous = time;
    if (tokens[0] == "SMP") {
      ++samples;
      EXPECT_EQ(tokens.size(), 24u) << line;
      if (remarkTime == 0) lastBeforeRemark = time;
      if (remarkTime != 0 && firstAfterRemark == 0) firstAfterRemark = time;
    } else {
      ASSERT_EQ(line, "MSG " + tokens[1] + " stimulus on");
      remarkTime = time;
    }
  }
  EXPECT_GT(samples, 60);  // about 200 ms at 500 Hz
  EXPECT_LT(samples, 200);
  ASSERT_GT(remarkTime, 0);
  EXPECT_LE(lastBeforeRemark, remarkTime);
  EXPECT_GE(firstAfterRemark, remarkTime);
}

TEST_F(Recording, AnExistingFileIsKeptUnlessTheSaveSaysOverwrite) {
  { std::ofstream(data.path() / "taken.trd") << "precious"; }
  recordSomething();
  EXPECT_FALSE(ask("ET_SAV \"taken.trd\" \"\" \"\"", "ET_SAV", 300ms));
  EXPECT_EQ(readFile(data.path() / "taken.trd"), "precious");
  EXPECT_EQ(states(), "ET_QRS FINISH READY");  // the recording is still there

  EXPECT_EQ(ask("ET_SAV \"taken.trd\" \"\" \"\" \"OVR\"", "ET_SAV"), "ET_SAV");
  EXPECT_EQ(readFile(data.path() / "taken.trd").rfind("## TIRAVO-SIM DATA 1\n", 0), 0u);
  // Only the file itself: no temporary left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(Recording, FileNamesThatLeaveTheDataFolderAreRefused) {
  TemporaryFolder outside;
  recordSomething();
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
    EXPECT_EQ(states(), "ET_QRS FINISH READY");
  }
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
  EXPECT_FALSE(std::filesystem::exists(data.path().parent_path() / "escaped.trd"));
  // The kept recording can still be saved under a good name.
  EXPECT_EQ(ask("ET_SAV \"good.trd\"", "ET_SAV"), "ET_SAV");
  EXPECT_TRUE(std::filesystem::exists(data.path() / "good.trd"));
}

TEST_F(Recording, ASymlinkInTheDataFolderIsNotFollowed) {
  TemporaryFolder outside;
  std::filesystem::create_symlink(outside.path() / "target.trd", data.path() / "link.trd");
  recordSomething();
  EXPECT_FALSE(ask("ET_SAV \"link.trd\"", "ET_SAV", 200ms));
  EXPECT_EQ(ask("ET_SAV \"link.trd\" \"\" \"\" \"OVR\"", "ET_SAV"), "ET_SAV");
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "target.trd"));
  EXPECT_FALSE(std::filesystem::is_symlink(data.path() / "link.trd"));
}

}  // namespace
}  // namespace tiravo::sim::test
