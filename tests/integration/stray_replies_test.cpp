// Replies that arrive from the server's address while connected, without a
// request: malformed ones must leave the connection as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "log_file.h"
#include "recording_fixture.h"
#include "temp_dir.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// Sends unrequested replies from the simulator to a connected library and compares the system info
// from before and after. The log is the signal that the replies were handled: the info is read
// again only once all three complaints are there, since an earlier read could pass without testing
// anything. A recording is then started and stopped to show that commands still get through, and a
// last valid rate reply shows that unrequested replies are not simply dropped.
class StrayReplies : public RecordingSimulatorTest {};

TEST_F(StrayReplies, MalformedSystemRepliesChangeNothingOnceConnected) {
  TempDir dir;
  const std::string log = dir.File("api.log");
  ASSERT_EQ(tr_SetLogger(1, log.c_str()), RC_SUCCESS);
  ConnectTo(sim::DeviceKind::Lyn, {2, 11, 3});
  TrackerInfoStruct before{};
  ASSERT_EQ(tr_GetSystemInfo(&before), RC_SUCCESS);
  ASSERT_EQ(before.deviceKind, 1);
  // With a rate above zero, a reset to zero would show in the comparison below.
  ASSERT_GT(before.sampleRate, 0);

  for (const char* stray : {"ET_INF", "ET_SRT nan", "ET_INF 0.0.0"}) simulator().sendRaw(stray);
  const char* complaints[] = {"ET_INF dev received without a device: ignored",
                              "ET_SRT received without a rate: ignored",
                              "ET_INF ver received without a version: ignored"};
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  auto allLogged = [&] {
    for (const char* line : complaints) {
      if (!LogContains(log, line)) return false;
    }
    return true;
  };
  while (!allLogged() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(allLogged()) << "the stray replies did not reach the library";

  TrackerInfoStruct after{};
  ASSERT_EQ(tr_GetSystemInfo(&after), RC_SUCCESS);
  EXPECT_EQ(after.deviceKind, before.deviceKind);
  EXPECT_EQ(after.sampleRate, before.sampleRate);
  // The stray 0.0.0 must not have replaced the 2.11.3 given to ConnectTo.
  EXPECT_EQ(after.serverMajorVersion, 2);
  EXPECT_EQ(after.serverMinorVersion, 11);
  EXPECT_EQ(after.serverBuildNumber, 3);
  EXPECT_FALSE(LogContains(log, "No Device found"));

  EXPECT_EQ(tr_StartRecording(), RC_SUCCESS);
  EXPECT_EQ(simulator().dataRecorderState(), sim::RecorderState::Recording);
  EXPECT_EQ(tr_StopRecording(), RC_SUCCESS);

  // A well-formed reply still counts.
  const int newRate = before.sampleRate == 250 ? 500 : 250;
  // The rate sent differs from the current one, or the loop below would end without the reply
  // having arrived: 250 becomes 500, any other rate becomes 250.
  simulator().sendRaw("ET_SRT " + std::to_string(newRate));
  const auto rateDeadline = std::chrono::steady_clock::now() + 2s;
  TrackerInfoStruct changed{};
  do {
    std::this_thread::sleep_for(5ms);
    ASSERT_EQ(tr_GetSystemInfo(&changed), RC_SUCCESS);
  } while (changed.sampleRate != newRate && std::chrono::steady_clock::now() < rateDeadline);
  EXPECT_EQ(changed.sampleRate, newRate);
}

}  // namespace
}  // namespace tiravo::test
