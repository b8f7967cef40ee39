// The reply waits against a small UDP peer standing where the server is:
// the commands really go out, and the replies come back through the real
// receive loop.
#include "link/reply_waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "link/reply_events.h"
#include "link/transport.h"
#include "receive_loop_fixture.h"
#include "state/library_state.h"
#include "udp_peer.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ReplyWaitPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loop.Start(server.port()));
    // The receive loop throws its first datagram away.
    Reply("ET_XXX");
    std::this_thread::sleep_for(50ms);
    Replies().ping.Reset();
    ForgetOwedAnswers();  // questions of the tests before
  }

  void TearDown() override { loop.Stop(); }

  void Reply(const std::string& text) { server.SendTo("127.0.0.1", BoundReceivePort(), text); }

  // Sends the ping and waits for it as the library's functions do.
  int PingWith(int (*wait)(ReplyQuestion&, std::string_view)) {
    const std::string ping = "ET_PNG";
    ReplyQuestion question(Replies().ping, AnswerLifetimeFor(8000));
    if (question.Send(ping) != RC_SUCCESS) return RC_SEND_FAILED;
    return wait(question, ping);
  }

  test::UdpPeer server;
  test::RunningReceiveLoop loop;
};

class ReplyWaitTiming : public ReplyWaitPeer {};

TEST_F(ReplyWaitTiming, LateReplyIsResentForAt1500msAndSucceeds) {
  std::thread late([this] {
    std::this_thread::sleep_for(1600ms);
    Reply("ET_PNG");
  });
  auto start = Clock::now();
  EXPECT_EQ(PingWith(WaitForEventDefault), RC_SUCCESS);
  late.join();
  auto sends = server.Received();
  ASSERT_EQ(sends.size(), 2u);
  const auto resendAt = sends[1].arrival - sends[0].arrival;
  EXPECT_GE(resendAt, 1450ms);
  EXPECT_LT(resendAt, 1600ms);
  EXPECT_GE(Clock::now() - start, 1550ms);
}

TEST_F(ReplyWaitTiming, NoReplyGives131AfterAbout3sWithTwoSends) {
  auto start = Clock::now();
  EXPECT_EQ(PingWith(WaitForEventDefault), RC_RESPONSE_TIMEOUT);
  const auto elapsed = Clock::now() - start;
  EXPECT_GE(elapsed, 2950ms);
  EXPECT_LT(elapsed, 3500ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(server.Received().size(), 2u);
}

TEST_F(ReplyWaitTiming, TrialWaitGives131AfterAbout8sWith41Sends) {
  auto start = Clock::now();
  EXPECT_EQ(PingWith([](ReplyQuestion& question, std::string_view command) {
              return WaitForResponse(question, command, 40, 200);
            }),
            RC_RESPONSE_TIMEOUT);
  const auto elapsed = Clock::now() - start;
  EXPECT_GE(elapsed, 7950ms);
  EXPECT_LT(elapsed, 9000ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(server.Received().size(), 41u);
}

// The answer to the re-send of a wait that the late first answer ended
// comes after that wait: it belongs to that wait, not to the next one,
// which waits for it before asking and then gets no answer of its own.
TEST_F(ReplyWaitTiming, AnswerToAResendNeverAnswersTheNextWait) {
  std::mutex mutex;
  std::vector<std::thread> late;
  bool answering = true;
  server.OnReceive([&](const test::ReceivedPacket&) {
    std::lock_guard guard(mutex);
    if (!answering) return;
    late.emplace_back([this] {
      std::this_thread::sleep_for(1600ms);
      Reply("ET_PNG");
    });
  });
  EXPECT_EQ(SendAndWait("ET_PNG", Replies().ping), RC_SUCCESS);  // the first send's answer
  {
    std::lock_guard guard(mutex);
    answering = false;  // the re-send's answer is still on its way
  }
  EXPECT_EQ(SendAndWait("ET_PNG", Replies().ping), RC_RESPONSE_TIMEOUT);
  std::lock_guard guard(mutex);
  for (std::thread& thread : late) thread.join();
}

class ReplyWaitThreads : public ReplyWaitPeer {};

TEST_F(ReplyWaitThreads, DisconnectSignalEndsTheTrialWaitWith101) {
  std::thread disconnect([] {
    std::this_thread::sleep_for(300ms);
    State().disconnectEvent.Set();
  });
  auto start = Clock::now();
  EXPECT_EQ(PingWith([](ReplyQuestion& question, std::string_view command) {
              return WaitForResponse(question, command, 40, 200);
            }),
            RC_NOT_CONNECTED);
  EXPECT_LT(Clock::now() - start, 5s);
  disconnect.join();
}

TEST_F(ReplyWaitThreads, ReplyInTimeSucceedsAtOnceAndReplyWaitsResetTheirEvent) {
  std::thread prompt([this] {
    std::this_thread::sleep_for(50ms);
    Reply("ET_PNG");
  });
  EXPECT_EQ(PingWith([](ReplyQuestion& question, std::string_view command) {
              return WaitForResponse(question, command, 40, 200);
            }),
            RC_SUCCESS);
  prompt.join();
  EXPECT_FALSE(Replies().ping.IsSet());
  // The answer belonged to that wait's question; a new one has none yet.
  ReplyQuestion next(Replies().ping, AnswerLifetimeFor(3000));
  ASSERT_EQ(next.Send("ET_PNG"), RC_SUCCESS);
  EXPECT_EQ(WaitForEventOnly(next, 10), RC_RESPONSE_TIMEOUT);
  EXPECT_EQ(WaitForResponse(next, "ET_PNG", 0, 200), RC_RESPONSE_TIMEOUT);
}

TEST_F(ReplyWaitThreads, FailedResendStopsTheWaitWith181) {
  ReplyQuestion question(Replies().ping, AnswerLifetimeFor(3000));
  CloseSockets();
  EXPECT_EQ(WaitForEvent(question, "ET_PNG", 10), RC_SEND_FAILED);
  EXPECT_EQ(WaitForResponse(question, "ET_PNG", 3, 10), RC_SEND_FAILED);
}

}  // namespace
}  // namespace tiravo
