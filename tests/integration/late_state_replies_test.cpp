// A server whose recorder-state answers come late: each answer must answer
// the question it was given to, never a later one.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "scripted_tracker.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// A recorder whose state the test sets and a save turns to READY, asked
// through "ET_QRS" and answered `delay` late.
class SlowRecorder {
 public:
  SlowRecorder(ScriptedTracker& tracker, std::chrono::milliseconds delay) {
    tracker.AnswerWith("ET_QRS", [this, delay] {
      return ScriptedTracker::Reply{{"ET_QRS " + State() + " READY"}, delay};
    });
    tracker.AnswerWith("ET_SAV \"run.trd\"", [this] {
      Set("READY");
      return ScriptedTracker::Reply{{"ET_SAV"}};
    });
  }
  void Set(const std::string& state) {
    std::lock_guard guard(mutex_);
    state_ = state;
  }
  std::string State() {
    std::lock_guard guard(mutex_);
    return state_;
  }

 private:
  std::mutex mutex_;
  std::string state_ = "FINISH";
};

TEST(LateStateReplies, SavesInARowEachSeeTheirOwnRecorderState) {
  ScriptedTracker tracker("LYN USB", "2.11.3");
  ASSERT_EQ(tracker.Connect(), RC_SUCCESS);
  SlowRecorder recorder(tracker, 400ms);
  for (int save = 0; save < 3; ++save) {
    SCOPED_TRACE(save);
    recorder.Set("FINISH");  // a new recording waits in the buffer
    const std::size_t mark = tracker.Mark();
    EXPECT_EQ(tr_SaveData("run", "", "", 0), RC_SUCCESS);
    int saves = 0;
    for (const std::string& command : tracker.CommandsSince(mark))
      saves += command.starts_with("ET_SAV") ? 1 : 0;
    EXPECT_EQ(saves, 1);
  }
  // A refusal needs an answer to its own question too: the late READY of
  // the last save's wait must not refuse a recording that is there.
  recorder.Set("RECORDING");
  EXPECT_EQ(tr_StartRecording(), RC_RECORDING_RUNNING);
  recorder.Set("NOT_READY");
  EXPECT_EQ(tr_StopRecording(), RC_RECORDER_NOT_READY);
  EXPECT_EQ(tr_PauseRecording(), RC_RECORDER_NOT_READY);
}

}  // namespace
}  // namespace tiravo::test
