// What a connection does when its server misbehaves: late replies of an
// earlier session, a disconnect while the connect is still setting up the
// streams, and a server that dies, falls silent or is only slow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "eventually.h"
#include "log_file.h"
#include "recording_fixture.h"
#include "temp_dir.h"
#include "udp_peer.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using sim::DeviceKind;

// Polls until the library no longer counts as connected; the time it took,
// or nothing when it still counted as connected at the limit.
std::optional<Clock::duration> TimeUntilDisconnected(Clock::duration limit) {
  const auto start = Clock::now();
  const auto limitMs = std::chrono::duration_cast<std::chrono::milliseconds>(limit);
  if (Eventually([] { return tr_IsConnected() != RC_SUCCESS; }, limitMs, 20ms))
    return Clock::now() - start;
  return std::nullopt;
}

// An empty program folder: nothing installed, nothing running.
class EmptyProgramFolder {
 public:
  EmptyProgramFolder() { setenv("TIRAVO_PROGRAM_FILES", dir_.path().c_str(), 1); }
  ~EmptyProgramFolder() { unsetenv("TIRAVO_PROGRAM_FILES"); }

 private:
  TempDir dir_;
};

class ConnectFailureAfterLateReplies : public SimulatorTest {};

// Each of the connect's questions is answered 300 ms late, so every re-sent
// question gets a second answer after the first was taken. None of those
// may answer the next connect's questions: to a silent port it fails.
TEST_F(ConnectFailureAfterLateReplies, NextConnectToASilentPortFindsNoServer) {
  EmptyProgramFolder folder;
  StartSimulator();
  for (const char* word : {"ET_PNG", "ET_INF", "ET_SRT"})
    simulator().setFault(word, {.delay = 300ms});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  std::this_thread::sleep_for(1s);
  tr_Disconnect();
  simulator().stop();

  // A port of its own, so that only what the library kept can answer, never
  // a reply still on its way from the stopped simulator.
  UdpPeer silent;
  tr_SetConnectionTimeout(1);
  EXPECT_EQ(tr_Connect("127.0.0.1", silent.port(), "127.0.0.1", FreeUdpPort()),
            RC_NO_SERVER_INSTALLED);
  EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
}

class ConnectThreads : public SimulatorTest {};

// A LYN server that never answers the head-box question holds the connect
// in its stream set-up; a disconnect from another thread ends it at once.
TEST_F(ConnectThreads, DisconnectDuringTheStreamSetUpEndsTheConnectAtOnce) {
  StartSimulator();
  simulator().setFault("ET_HDR", {.dropFirst = 1 << 30});
  auto connect = std::async(std::launch::async, [this] { return Connect(); });
  ASSERT_TRUE(simulator().waitForCommand("ET_HDR", 10s));
  std::this_thread::sleep_for(100ms);
  const auto start = Clock::now();
  EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
  ASSERT_EQ(connect.wait_for(10s), std::future_status::ready);
  EXPECT_LT(Clock::now() - start, 1500ms) << "the head-box wait alone lasts 2500 ms";
  EXPECT_EQ(connect.get(), RC_NOT_CONNECTED);
  EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
}

class ConnectionLossThreads : public RecordingSimulatorTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(tr_SetLogger(1, log_.File("library.log").c_str()), RC_SUCCESS);
    ASSERT_EQ(tr_SetConnectionLossTimeout(kLossTimeoutMs), RC_SUCCESS);
  }
  void TearDown() override {
    RecordingSimulatorTest::TearDown();
    tr_SetConnectionLossTimeout(5000);
  }
  bool LoggedLoss() const { return LogContains(log_.File("library.log"), "connection lost"); }

  static constexpr int kLossTimeoutMs = 2000;
  static constexpr auto kNoticedWithin = std::chrono::milliseconds(kLossTimeoutMs) + 1s;
  TempDir log_;
  TempDir data_;
};

// The simulator is killed while a save waits for the server to finish
// writing: the loss ends the wait with 101, and a new connect works.
TEST_F(ConnectionLossThreads, KilledServerEndsTheConnectionAndTheWaitingSave) {
  sim::SimulatorConfig config = DefaultSimulatorConfig();
  config.dataDirectory = data_.path();
  ConnectTo(DeviceKind::Lyn, {}, config);
  ASSERT_EQ(tr_StartRecording(), RC_SUCCESS);
  ASSERT_EQ(tr_StopRecording(), RC_SUCCESS);
  std::atomic<Clock::rep> killedAt{0};
  {
    // The server takes the save but reports that it is still writing.
    RecorderStateOverride stillWriting(simulator(), "ET_QRS FINISH READY");
    const std::size_t mark = Mark();
    std::thread killer([&] {
      simulator().waitForReceived(
          [](const sim::ReceivedDatagram& d) { return d.word() == "ET_SAV"; }, 10s, mark);
      std::this_thread::sleep_for(4s);  // past the save's standard wait
      killedAt = Clock::now().time_since_epoch().count();
      simulator().stop();
    });
    EXPECT_EQ(tr_SaveData("lost", "", "", 0), RC_NOT_CONNECTED);
    const auto ended = Clock::now();
    killer.join();
    EXPECT_LT(ended - Clock::time_point(Clock::duration(killedAt.load())), kNoticedWithin);
  }
  EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
  EXPECT_TRUE(LoggedLoss());

  StartSimulator();
  EXPECT_EQ(Connect(), RC_SUCCESS);
  EXPECT_EQ(tr_IsConnected(), RC_SUCCESS);
}

// A server that falls silent (its port still open, so no send is refused)
// is lost once it has been silent for the loss time-out; with detection
// off the connection stays.
TEST_F(ConnectionLossThreads, SilentServerIsLostAfterTheTimeoutUnlessDetectionIsOff) {
  ASSERT_EQ(tr_SetConnectionLossTimeout(0), RC_SUCCESS);
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  simulator().setSilent(true);
  EXPECT_FALSE(TimeUntilDisconnected(std::chrono::milliseconds(kLossTimeoutMs) + 500ms));
  EXPECT_FALSE(LoggedLoss());

  ASSERT_EQ(tr_SetConnectionLossTimeout(kLossTimeoutMs), RC_SUCCESS);
  EXPECT_TRUE(TimeUntilDisconnected(1500ms)) << "silent longer than the time-out already";
  EXPECT_TRUE(LoggedLoss());
}

// A server that answers every ping a second late, and sends nothing else,
// is slow, not lost.
TEST_F(ConnectionLossThreads, ServerThatAnswersLateIsNotLost) {
  tr_Log("DISABLE API FUNCTIONALITY: RAW_DATA_STREAMING");
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  simulator().setFault("ET_PNG", {.delay = 1s});
  EXPECT_FALSE(TimeUntilDisconnected(2 * std::chrono::milliseconds(kLossTimeoutMs)));
  EXPECT_FALSE(LoggedLoss());
  tr_Log("ENABLE API FUNCTIONALITY: RAW_DATA_STREAMING");
}

TEST(ConnectionLossTimeout, RefusesValuesBelowOneSecondButZero) {
  for (int refused : {-1, 1, 999})
    EXPECT_EQ(tr_SetConnectionLossTimeout(refused), RC_WRONG_PARAMETER);
  for (int taken : {0, 1000, 60000, 5000})
    EXPECT_EQ(tr_SetConnectionLossTimeout(taken), RC_SUCCESS);
}

}  // namespace
}  // namespace tiravo::test
