// The recorder-state waits against a server that never answers: each ends
// at its limit, on the disconnect signal or when the connection drops,
// instead of holding the caller for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/transport.h"
#include "recording/recorder_state.h"
#include "state/library_state.h"
#include "udp_peer.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class RecorderWaitThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EstablishCommunication("127.0.0.1", server_.port(), "127.0.0.1", 0), RC_SUCCESS);
    SetServerVersion(2, 11, 3);
    State().connection.Begin();
    ForgetOwedAnswers();  // questions of the tests before
  }
  void TearDown() override {
    State().connection.End();
    State().disconnectEvent.Reset();
    State().ResetTrackerInformation();
    CloseSockets();
  }

  static void SetServerVersion(int major, int minor, int build) {
    TrackerInformation& tracker = State().tracker;
    tracker.StoreServerVersion(major, minor, build);
  }

  // Every datagram the silent server got was a state question.
  void ExpectOnlyStateQueries(std::size_t atLeast) {
    ASSERT_TRUE(server_.WaitForCount(atLeast, 2s));
    for (const test::ReceivedPacket& packet : server_.Received())
      EXPECT_EQ(packet.bytes, "ET_QRS\n");
  }

  test::UdpPeer server_;
};

// Runs `wait` and returns its result and how long it took.
std::pair<int, Clock::duration> Timed(const std::function<int()>& wait) {
  const auto start = Clock::now();
  const int result = wait();
  return {result, Clock::now() - start};
}

TEST_F(RecorderWaitThreads, SilentServerEndsTheSaveWaitsAtTheWallClockLimit) {
  auto [result, took] = Timed([] {
    return WaitUntilQRS(recorder_state::kReady, recorder_state::kAny, kNoRecorderWaitLimit, 300ms);
  });
  EXPECT_EQ(result, kRecorderWaitTimedOut);
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 10s);
  ExpectOnlyStateQueries(1);  // each question is given its answer's time before the next

  std::tie(result, took) = Timed([] {
    ReplyQuestion save(Replies().Plain(PlainReply::kSaveData), SaveAnswerLifetime());
    return WaitForReplyWhileConnected(save, 300ms);
  });
  EXPECT_EQ(result, RC_RESPONSE_TIMEOUT);
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 10s);
}

TEST_F(RecorderWaitThreads, SampleClockLimitEndsTheWait) {
  auto [result, took] =
      Timed([] { return WaitUntilQRS(recorder_state::kReady, recorder_state::kReady, 200); });
  EXPECT_EQ(result, kRecorderWaitTimedOut);
  EXPECT_LT(took, 10s);
}

// tr_Disconnect raises the signal first and drops the flag later; either
// ends the waits, long before their own limits.
TEST_F(RecorderWaitThreads, EndOfTheConnectionEndsTheWaits) {
  const std::function<void()> ends[] = {
      [] { State().disconnectEvent.Set(); },
      [] { State().connection.End(); },
  };
  const std::function<int()> waits[] = {
      [] {
        return WaitUntilQRS(recorder_state::kReady, recorder_state::kReady, kNoRecorderWaitLimit);
      },
      [] {
        ReplyQuestion save(Replies().Plain(PlainReply::kSaveData), SaveAnswerLifetime());
        return WaitForReplyWhileConnected(save);
      },
  };
  for (const auto& end : ends) {
    for (const auto& wait : waits) {
      State().disconnectEvent.Reset();
      State().connection.Begin();
      std::thread ender([&] {
        std::this_thread::sleep_for(200ms);
        end();
      });
      const auto [result, took] = Timed(wait);
      ender.join();
      EXPECT_EQ(result, RC_NOT_CONNECTED);
      EXPECT_LT(took, 10s);
    }
  }
}

// A state reported before the wait began (a late or repeated answer to an
// earlier question) must not pass for the end of a save.
TEST_F(RecorderWaitThreads, StatesReportedBeforeTheWaitDoNotCount) {
  Replies().recorderStates.Store({recorder_state::kReady, recorder_state::kReady});
  Replies().recorderStates.answered.Set();
  EXPECT_EQ(
      WaitUntilQRS(recorder_state::kReady, recorder_state::kReady, kNoRecorderWaitLimit, 300ms),
      kRecorderWaitTimedOut);
}

TEST_F(RecorderWaitThreads, AnyStateEndsTheWaitAfterOneQuestion) {
  EXPECT_EQ(WaitUntilQRS(recorder_state::kAny, recorder_state::kAny, kNoRecorderWaitLimit),
            RC_SUCCESS);
  ExpectOnlyStateQueries(1);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server_.Received().size(), 1u);
}

TEST_F(RecorderWaitThreads, SilentServerTimesTheQueriesOut) {
  RecorderStates states;
  EXPECT_EQ(GetQRSEvent(states), RC_RESPONSE_TIMEOUT);
  EXPECT_EQ(WaitForQRSDataEvent(), RC_RESPONSE_TIMEOUT);
  ExpectOnlyStateQueries(2);
}

TEST_F(RecorderWaitThreads, ServerWithoutStateQueryIsNotAsked) {
  SetServerVersion(2, 5, 2);
  RecorderStates states;
  EXPECT_EQ(GetQRSEvent(states), RC_SERVER_VERSION_TOO_OLD);
  EXPECT_EQ(WaitForQRSDataEvent(), RC_SERVER_VERSION_TOO_OLD);
  EXPECT_EQ(WaitUntilQRS(recorder_state::kReady, recorder_state::kAny, kNoRecorderWaitLimit),
            RC_SERVER_VERSION_TOO_OLD);
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(server_.Received().empty());
}

}  // namespace
}  // namespace tiravo
