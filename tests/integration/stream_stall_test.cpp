// A sample stream that stops while the server still answers: a second
// program's connect attempt sends the stream-stop commands, or the server
// sends no samples for a while. The library notices it, logs and counts it,
// tells the connection state callback and starts the streams again until
// samples come; a stream that never delivered, and a connection that has
// ended, are left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "eventually.h"
#include "log_file.h"
#include "simulator_fixture.h"
#include "temp_dir.h"
#include "udp_peer.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the connection state callback was told, in order.
class StateRecord {
 public:
  static StateRecord& Instance() {
    static StateRecord record;
    return record;
  }
  static void TR_API Callback(int state) { Instance().Add(state); }
  void Add(int state) {
    std::lock_guard guard(lock_);
    states_.push_back(state);
  }
  std::vector<int> States() {
    std::lock_guard guard(lock_);
    return states_;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    states_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<int> states_;
};

StreamStatisticsStruct Statistics() {
  StreamStatisticsStruct statistics{};
  statistics.size = sizeof statistics;
  EXPECT_EQ(tr_GetStreamStatistics(&statistics), RC_SUCCESS);
  return statistics;
}

class StreamStall : public SimulatorTest {
 protected:
  void SetUp() override {
    StateRecord::Instance().Clear();
    ASSERT_EQ(tr_SetLogger(1, log_.File("library.log").c_str()), RC_SUCCESS);
    tr_SetConnectionStateCallback(StateRecord::Callback);
  }
  void TearDown() override {
    SimulatorTest::TearDown();
    tr_SetConnectionStateCallback(nullptr);
  }

  // Connects and waits until samples flow.
  void ConnectStreaming() {
    StartSimulator();
    ASSERT_EQ(Connect(), RC_SUCCESS);
    ASSERT_TRUE(Eventually([] { return Statistics().samplesDecoded > 0; }));
  }

  // What a second program's connect attempt to the same server sends first.
  void SecondProgramConnects() {
    UdpPeer second;
    for (const char* stop : {"ET_EST\n", "ET_EFX\n", "ET_EIM\n", "ET_ESV\n"}) {
      ASSERT_TRUE(second.SendTo("127.0.0.1", simulator().listenPort(), stop));
    }
  }

  // "ET_STR" datagrams the simulator received from the library.
  int StreamStartsReceived() const {
    int starts = 0;
    for (const std::string& command : CommandsReceived()) starts += command == "ET_STR";
    return starts;
  }

  static bool StatesAre(const std::vector<int>& expected) {
    return StateRecord::Instance().States() == expected;
  }

  bool Logged(const std::string& line) const { return LogContains(log_.File("library.log"), line); }

  TempDir log_;
};

TEST_F(StreamStall, StoppedByASecondProgramIsNoticedCountedRestartedAndResumed) {
  ConnectStreaming();
  simulator().clearReceived();
  SecondProgramConnects();

  ASSERT_TRUE(Eventually(
      [] {
        return StatesAre({TR_STREAM_STALLED, TR_STREAM_RESUMED});
      },
      20s))
      << "states: " << StateRecord::Instance().States().size();
  EXPECT_TRUE(Logged("sample stream stalled"));
  EXPECT_TRUE(Logged("sample stream resumed"));
  EXPECT_EQ(Statistics().sampleStreamStalls, 1);
  EXPECT_EQ(tr_IsConnected(), RC_SUCCESS);
  // The device's start commands went out again: the sample format and the
  // stream start, the fixation events of the LYN tracker.
  const std::vector<std::string> commands = CommandsReceived();
  EXPECT_GE(StreamStartsReceived(), 1);
  EXPECT_NE(std::find_if(commands.begin(), commands.end(),
                         [](const std::string& c) { return c.rfind("ET_FRM ", 0) == 0; }),
            commands.end());
  EXPECT_NE(std::find_if(commands.begin(), commands.end(),
                         [](const std::string& c) { return c.rfind("ET_FIX ", 0) == 0; }),
            commands.end());
  // Samples flow again.
  const std::int64_t decoded = Statistics().samplesDecoded;
  EXPECT_TRUE(Eventually([&] { return Statistics().samplesDecoded > decoded; }));
}

// A server that sends no samples whatever it is asked gets the start
// commands once a second (never more often) until samples come again.
TEST_F(StreamStall, LastingStallRestartsOnceASecondUntilSamplesCome) {
  ConnectStreaming();
  simulator().setSampleStreamFaults({.lossPercent = 100.0});
  ASSERT_TRUE(Eventually([] { return StatesAre({TR_STREAM_STALLED}); }, 20s));
  simulator().clearReceived();
  const auto since = Clock::now();
  ASSERT_TRUE(Eventually([&] { return StreamStartsReceived() >= 3; }, 30s));
  const double seconds = std::chrono::duration<double>(Clock::now() - since).count();
  // Fewer on a slow machine, but never more than one a second (and the one
  // that may have been on its way at the start).
  EXPECT_LE(StreamStartsReceived(), static_cast<int>(seconds) + 2);
  EXPECT_EQ(Statistics().sampleStreamStalls, 1) << "one stall, however long";

  simulator().setSampleStreamFaults({});
  ASSERT_TRUE(Eventually([] { return StatesAre({TR_STREAM_STALLED, TR_STREAM_RESUMED}); }, 20s));
  EXPECT_TRUE(Logged("sample stream resumed"));
}

// No sample ever came (the server sends none): no stall, no restart.
TEST_F(StreamStall, StreamThatNeverDeliveredIsNotReported) {
  sim::SimulatorConfig config = DefaultSimulatorConfig();
  config.sampleFaults.lossPercent = 100.0;
  StartSimulator(config);
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_TRUE(simulator().waitForCommand("ET_STR", 10s));
  const int startsAtConnect = StreamStartsReceived();
  // Absence can only be shown by waiting: well beyond the stall limit.
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(StreamStartsReceived(), startsAtConnect);
  EXPECT_TRUE(StateRecord::Instance().States().empty());
  EXPECT_EQ(Statistics().sampleStreamStalls, 0);
  EXPECT_FALSE(Logged("sample stream stalled"));
}

// Samples switched off by the caller: their silence is intended.
TEST_F(StreamStall, StreamStoppedByTheCallerIsNotReported) {
  ConnectStreaming();
  ASSERT_EQ(tr_Log("DISABLE API FUNCTIONALITY: RAW_DATA_STREAMING"), RC_SUCCESS);
  std::this_thread::sleep_for(3s);
  tr_Log("ENABLE API FUNCTIONALITY: RAW_DATA_STREAMING");
  EXPECT_TRUE(StateRecord::Instance().States().empty());
  EXPECT_EQ(Statistics().sampleStreamStalls, 0);
}

std::atomic<bool> holdNextSample{false};
std::atomic<bool> heldOnce{false};
void TR_API HoldOneSample(GazeSampleStruct) {
  if (holdNextSample.exchange(false)) {
    std::this_thread::sleep_for(2500ms);
    heldOnce = true;
  }
}

// A sample callback that holds the receive loop up for longer than the
// stall limit: the silence is the caller's, not the server's.
TEST_F(StreamStall, ReceiveLoopHeldByACallbackIsNotReported) {
  ConnectStreaming();
  tr_SetSampleCallback(HoldOneSample);
  holdNextSample = true;
  ASSERT_TRUE(Eventually([] { return heldOnce.load(); }, 20s));
  const std::int64_t decoded = Statistics().samplesDecoded;
  ASSERT_TRUE(Eventually([&] { return Statistics().samplesDecoded > decoded + 100; }));
  tr_SetSampleCallback(nullptr);
  EXPECT_TRUE(StateRecord::Instance().States().empty());
  EXPECT_EQ(Statistics().sampleStreamStalls, 0);
}

// A disconnect ends the watch: no start command, no state afterwards.
TEST_F(StreamStall, WatchEndsAtDisconnect) {
  ConnectStreaming();
  simulator().setSampleStreamFaults({.lossPercent = 100.0});
  ASSERT_TRUE(Eventually([] { return StatesAre({TR_STREAM_STALLED}); }, 20s));
  ASSERT_EQ(tr_Disconnect(), RC_SUCCESS);
  // The disconnect's own stop commands may still be on their way to the
  // simulator's thread on a busy machine: they are let in first, until
  // none has come for 300 ms.
  std::size_t seen = CommandsReceived().size();
  auto quietSince = std::chrono::steady_clock::now();
  ASSERT_TRUE(Eventually(
      [&] {
        const std::size_t now = CommandsReceived().size();
        if (now != seen) {
          seen = now;
          quietSince = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - quietSince > 300ms;
      },
      10s));
  simulator().clearReceived();
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(StreamStartsReceived(), 0);
  EXPECT_TRUE(StatesAre({TR_STREAM_STALLED}));
  // The stop commands were the last the server got of the connection.
  const std::vector<std::string> after = CommandsReceived();
  EXPECT_TRUE(after.empty()) << "first after them: " << (after.empty() ? "" : after.front());
}

// A server that falls silent: the connection is lost, which the callback
// hears as its last state.
TEST_F(StreamStall, LostConnectionIsReported) {
  ASSERT_EQ(tr_SetConnectionLossTimeout(1000), RC_SUCCESS);
  ConnectStreaming();
  simulator().setSilent(true);
  ASSERT_TRUE(Eventually(
      [] {
        const std::vector<int> states = StateRecord::Instance().States();
        return !states.empty() && states.back() == TR_CONNECTION_LOST;
      },
      20s));
  EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
  tr_SetConnectionLossTimeout(5000);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(StateRecord::Instance().States().back(), TR_CONNECTION_LOST) << "nothing after it";
}

// A caller built against the first version of the statistics record (128
// bytes, before the stall count) still gets it filled, and nothing beyond;
// a size that would cut the stall count is refused.
TEST(StreamStatisticsRecord, FirstVersionIsFilledUpToItsSize) {
  StreamStatisticsStruct statistics{};
  statistics.size = 128;
  statistics.sampleStreamStalls = 77;
  EXPECT_EQ(tr_GetStreamStatistics(&statistics), RC_SUCCESS);
  EXPECT_EQ(statistics.size, 128);
  EXPECT_EQ(statistics.sampleStreamStalls, 77);
  EXPECT_GT(statistics.sampleQueueCapacity, 0);
  statistics.size = 132;
  EXPECT_EQ(tr_GetStreamStatistics(&statistics), RC_WRONG_PARAMETER);
}

}  // namespace
}  // namespace tiravo::test
