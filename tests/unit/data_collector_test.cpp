/*
 * Tests how datagrams get from the receiving socket to the reply events, and which source
 * addresses are let through. The fixture runs the real receive loop on loopback; RawSender objects
 * play the server and a stranger, and the tests watch the events, the log and the filter's count
 * of rejected datagrams. Since the loop has its own thread, a test first waits for the effect of a
 * later datagram before it claims that an earlier one had none. The last two tests call
 * DatagramSourceFilter directly, without a thread.
 */
#include "gaze/data_collector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gaze/source_filter.h"
#include "link/reply_events.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "log_file.h"
#include "platform/udp.h"
#include "receive_loop_fixture.h"
#include "state/library_state.h"
#include "temp_dir.h"

namespace tiravo {
namespace {

using platform::Event;
using platform::Ipv4Address;
using platform::ParseIpv4;
using platform::WaitResult;

// An upper limit for a reply that should come almost at once; a passing test doesn't use it up.
constexpr int kReplyWaitMs = 2000;

// Sends raw datagrams to the library's receiving socket from a chosen
// loopback source address.
class RawSender {
 public:
  RawSender(const char* source, int destinationPort) {
    // Bind comes before Connect so that the chosen source address is fixed; port 0 lets the system
    // pick a free port. Connect on a UDP socket just sets the destination, so it succeeds without
    // anyone answering.
    ok_ = socket_.Open() && socket_.Bind({ParseIpv4(source), 0}) &&
          socket_.Connect({ParseIpv4("127.0.0.1"), destinationPort});
  }
  bool ok() const { return ok_; }
  bool Send(std::string_view text) { return socket_.Send(text); }

 private:
  platform::UdpSocket socket_;
  bool ok_ = false;
};

// Runs the real DataCollector thread on a bound receiving socket, with the
// server at 127.0.0.1 and this computer's only interface address 127.0.0.1.
class DataCollectorThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Logger().Open(log_mask::kSteps | log_mask::kReceived, log.c_str()), RC_SUCCESS);
    for (PlainReply reply : {PlainReply::kStartRecording, PlainReply::kStopRecording}) {
      // The events are shared by the whole process. This takes away a signal left by an earlier
      // test, which would otherwise satisfy a wait before the datagram has arrived.
      Replies().Plain(reply).TryAcquire();
    }
    // The server's port is never sent to: these tests only receive.
    ASSERT_TRUE(loop.Start(9, [this] { ended.Set(); }));
    port = loop.port();
  }

  void TearDown() override {
    // The loop has to stop first, because its thread writes to the log.
    loop.Stop();
    Logger().Close();
  }

  static bool Got(PlainReply reply, int waitMs) {
    return Replies().Plain(reply).Wait(waitMs) == WaitResult::kSignaled;
  }

  // Members are destroyed in reverse order. The loop comes last because its callback sets ended,
  // which must still exist then; log follows dir because its initializer uses it.
  test::TempDir dir;
  std::string log = dir.File("api.log");
  int port = 0;
  Event ended{platform::ResetMode::kManual};
  test::RunningReceiveLoop loop;
};

TEST_F(DataCollectorThreadsTest, TheFirstDatagramIsDiscarded) {
  RawSender server("127.0.0.1", port);
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.Send("ET_REC"));
  ASSERT_TRUE(server.Send("ET_STP"));
  // Datagrams are handled in order: once the second is, the first is past.
  ASSERT_TRUE(Got(PlainReply::kStopRecording, kReplyWaitMs));
  EXPECT_FALSE(Replies().Plain(PlainReply::kStartRecording).IsSet());
}

TEST_F(DataCollectorThreadsTest, DatagramsFromAForeignAddressAreDroppedAndCounted) {
  RawSender server("127.0.0.1", port);
  RawSender stranger("127.0.0.2", port);
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(stranger.ok());
  ASSERT_TRUE(server.Send("ET_CSZ"));  // the discarded first datagram
  ASSERT_TRUE(stranger.Send("ET_REC"));
  ASSERT_TRUE(server.Send("ET_STP"));
  ASSERT_TRUE(Got(PlainReply::kStopRecording, kReplyWaitMs));
  EXPECT_FALSE(Replies().Plain(PlainReply::kStartRecording).IsSet());
  EXPECT_EQ(SourceFilter().RejectedCount(), 1u);
  EXPECT_FALSE(test::LogContains(log, "ET_REC received"));
  EXPECT_TRUE(test::LogContains(log, "ET_STP received"));
}

TEST_F(DataCollectorThreadsTest, ABurstIsHandledWholeAndInOrderWithForeignDatagramsDropped) {
  // Sent faster than the loop handles them, so that receives take several
  // at once: every one is handled, in the order sent.
  RawSender server("127.0.0.1", port);
  RawSender stranger("127.0.0.2", port);
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(stranger.ok());
  ASSERT_TRUE(server.Send("ET_CSZ"));  // the discarded first datagram
  // Even numbers send ET_REC and odd ones ET_STP, so two lines swapped or lost break the
  // alternation. A foreign ET_STP goes out at 0, 5, 10 and so on up to 35, which makes the 8
  // rejections expected at the end.
  constexpr int kBurst = 40;
  for (int i = 0; i < kBurst; ++i) {
    ASSERT_TRUE(server.Send(i % 2 == 0 ? "ET_REC" : "ET_STP"));
    if (i % 5 == 0) {
      ASSERT_TRUE(stranger.Send("ET_STP"));
    }
  }
  // The first ET_STP already satisfies this wait, so it tells that handling has begun, not that it
  // is done. The log is therefore polled below for up to about two seconds.
  ASSERT_TRUE(Got(PlainReply::kStopRecording, kReplyWaitMs));
  std::vector<std::string> words;
  for (int tries = 0; tries < 200; ++tries) {
    // Each try reads the whole log again, so the words of the try before must go or they would
    // count twice.
    words.clear();
    for (const std::string& text : test::ReadLogTexts(log)) {
      if (text == "ET_REC received" || text == "ET_STP received") words.push_back(text);
    }
    if (static_cast<int>(words.size()) >= kBurst) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The size has to be right before the loop below indexes the vector. An accepted foreign ET_STP
  // would show up here as an extra line.
  ASSERT_EQ(static_cast<int>(words.size()), kBurst);
  for (int i = 0; i < kBurst; ++i) {
    EXPECT_EQ(words[static_cast<std::size_t>(i)],
              i % 2 == 0 ? "ET_REC received" : "ET_STP received")
        << i;
  }
  EXPECT_EQ(SourceFilter().RejectedCount(), static_cast<std::uint64_t>(kBurst / 5));
}

TEST_F(DataCollectorThreadsTest, TheDisconnectSignalEndsTheThreadAtOnce) {
  RawSender server("127.0.0.1", port);
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.Send("ET_CSZ"));
  ASSERT_TRUE(server.Send("ET_STP"));
  ASSERT_TRUE(Got(PlainReply::kStopRecording, kReplyWaitMs));
  // At its loop head or blocked in its receive now; connected is still 1.
  State().disconnectEvent.Set();
  // No further datagram is sent after the signal, so the thread can't owe its end to one.
  ASSERT_EQ(ended.Wait(kReplyWaitMs), WaitResult::kSignaled);
  EXPECT_TRUE(test::LogContains(log, "Start DataCollectorThread"));
}

TEST_F(DataCollectorThreadsTest, TheThreadEndsWhenTheLoopIsNoLongerWanted) {
  RawSender server("127.0.0.1", port);
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.Send("ET_CSZ"));
  ASSERT_TRUE(server.Send("ET_STP"));
  ASSERT_TRUE(Got(PlainReply::kStopRecording, kReplyWaitMs));
  // This changes the phase without setting disconnectEvent, so a receive that is already waiting
  // isn't woken by it.
  State().connection.End();
  // The loop notices at its next datagram.
  ASSERT_TRUE(server.Send("ET_REC"));
  ASSERT_EQ(ended.Wait(kReplyWaitMs), WaitResult::kSignaled);
  EXPECT_TRUE(test::LogContains(log, "End DataCollectorThread"));
}

TEST(DatagramSourceFilterTest, OnlyTheServerOrForALocalServerThisComputerIsAccepted) {
  struct Case {
    const char* server;
    const char* source;
    bool accepted;
  };
  // This computer: 127.0.0.1 and 10.1.2.3.
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", true},     {"127.0.0.1", "10.1.2.3", true},
      {"127.0.0.1", "127.0.0.2", false},    {"127.0.0.1", "192.168.0.7", false},
      {"10.1.2.3", "127.0.0.1", true},      {"10.1.2.3", "10.1.2.3", true},
      {"192.168.0.7", "192.168.0.7", true}, {"192.168.0.7", "127.0.0.1", false},
      {"192.168.0.7", "10.1.2.3", false},   {"127.0.0.5", "127.0.0.5", true},
      {"127.0.0.5", "127.0.0.2", false},
  };
  const Ipv4Address local[] = {ParseIpv4("127.0.0.1"), ParseIpv4("10.1.2.3")};
  DatagramSourceFilter filter;
  for (const Case& c : cases) {
    filter.Configure(ParseIpv4(c.server), local);
    EXPECT_EQ(filter.Accept(ParseIpv4(c.source)), c.accepted) << c.server << " " << c.source;
    // One filter serves all rows, so a count of 0 or 1 in each also shows that Configure starts
    // the count again.
    EXPECT_EQ(filter.RejectedCount(), c.accepted ? 0u : 1u);
  }
}

TEST(DatagramSourceFilterTest, UnconfiguredItAcceptsNothingAndExtraAddressesAreCut) {
  DatagramSourceFilter filter;
  EXPECT_FALSE(filter.Accept(ParseIpv4("127.0.0.1")));
  EXPECT_EQ(filter.RejectedCount(), 1u);

  std::vector<Ipv4Address> many(DatagramSourceFilter::kMaxLocalAddresses + 10,
                                ParseIpv4("10.0.0.1"));
  many.back() = ParseIpv4("10.9.9.9");
  filter.Configure(ParseIpv4("10.0.0.1"), many);
  EXPECT_TRUE(filter.Accept(ParseIpv4("127.0.0.1")));
  EXPECT_FALSE(filter.Accept(ParseIpv4("10.9.9.9")));
}

}  // namespace
}  // namespace tiravo
