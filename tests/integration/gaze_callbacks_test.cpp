// Sample and event callbacks through the library: a slow callback throttles
// the receive loop without a sample delivered twice, replacing and removing
// a callback, and the clearing at disconnect.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gaze_fixture.h"

namespace tiravo::test {
namespace {

// What the callbacks of a test received, by callback.
struct Received {
  std::mutex lock;
  std::vector<std::int64_t> times;

  void Add(std::int64_t time) {
    std::lock_guard guard(lock);
    times.push_back(time);
  }
  std::vector<std::int64_t> Copy() {
    std::lock_guard guard(lock);
    return times;
  }
  bool Has(std::int64_t time) {
    std::lock_guard guard(lock);
    for (std::int64_t t : times) {
      if (t == time) return true;
    }
    return false;
  }
};

Received receivedA;
Received receivedB;
Received receivedEvents;

void TR_API SampleA(GazeSampleStruct sample) { receivedA.Add(sample.timestamp); }
void TR_API SampleB(GazeSampleStruct sample) { receivedB.Add(sample.timestamp); }
void TR_API EventA(GazeEventStruct event) { receivedEvents.Add(event.startTime); }

std::string SampleAt(std::int64_t time) { return "ET_SPL " + std::to_string(time) + " l 1 2 3 4"; }

class GazeCallbackThreads : public ScriptedGazePeer {};

std::atomic<bool> slowEntered{false};
std::atomic<bool> slowFinished{false};

// Sleeps one second in its first call.
void TR_API SlowSample(GazeSampleStruct sample) {
  receivedA.Add(sample.timestamp);
  if (!slowEntered.exchange(true)) {
    std::this_thread::sleep_for(1s);
    slowFinished = true;
  }
}

TEST_F(GazeCallbackThreads, SlowCallbackHoldsTheReceiveLoopAndNoSampleComesTwice) {
  ConnectScripted();
  tr_SetSampleCallback(SlowSample);
  Send(SampleAt(1));
  ASSERT_TRUE(Eventually([] { return slowEntered.load(); }));
  Send(SampleAt(2));
  Send(SampleAt(3));

  // While the callback sleeps the receive loop waits at the publication of
  // sample 2 to the callback: polling sees 2 at most, never 3.
  bool sawSecond = false;
  GazeSampleStruct sample{};
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (true) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    tr_GetSample(&sample);
    const bool finished = slowFinished;  // read after the poll
    if (finished) break;
    EXPECT_LE(sample.timestamp, 2);
    if (sample.timestamp == 2) sawSecond = true;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(sawSecond);

  ASSERT_TRUE(Eventually([] { return receivedA.Has(3); }));
  std::this_thread::sleep_for(50ms);  // time for a repeated delivery that must not come
  const std::vector<std::int64_t> times = receivedA.Copy();
  ASSERT_GE(times.size(), 2u);
  EXPECT_EQ(times.front(), 1);
  EXPECT_EQ(times.back(), 3);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_LT(times[i - 1], times[i]);
}

TEST_F(GazeCallbackThreads, ReplacedAndRemovedCallbacksAreNotCalledAgain) {
  ConnectScripted();
  GazeSampleStruct sample{};
  tr_SetSampleCallback(SampleA);
  Send(SampleAt(10));
  ASSERT_TRUE(Eventually([] { return receivedA.Has(10); }));

  tr_SetSampleCallback(SampleB);  // replaces A
  Send(SampleAt(20));
  ASSERT_TRUE(Eventually([] { return receivedB.Has(20); }));

  tr_SetSampleCallback(nullptr);
  Send(SampleAt(30));
  ASSERT_TRUE(
      Eventually([&] { return tr_GetSample(&sample) == RC_SUCCESS && sample.timestamp == 30; }));
  std::this_thread::sleep_for(50ms);  // time for a delivery that must not come

  tr_SetSampleCallback(SampleA);  // a new callback gets the next sample, not the missed one
  Send(SampleAt(40));
  ASSERT_TRUE(Eventually([] { return receivedA.Has(40); }));
  EXPECT_EQ(receivedA.Copy(), (std::vector<std::int64_t>{10, 40}));
  EXPECT_EQ(receivedB.Copy(), (std::vector<std::int64_t>{20}));
}

TEST_F(GazeCallbackThreads, DisconnectClearsTheCallbacksAndNoneIsCalledAfter) {
  ConnectScripted();
  tr_SetSampleCallback(SampleA);
  tr_SetEventCallback(EventA);
  Send(SampleAt(10));
  Send("ET_FIX l 100 1 1");
  ASSERT_TRUE(Eventually([] { return receivedA.Has(10) && receivedEvents.Has(100); }));

  tr_Disconnect();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  Send(SampleAt(20));
  Send("ET_FIX l 200 1 1");
  GazeSampleStruct sample{};
  GazeEventStruct event{};
  ASSERT_TRUE(
      Eventually([&] { return tr_GetSample(&sample) == RC_SUCCESS && sample.timestamp == 20; }));
  ASSERT_TRUE(
      Eventually([&] { return tr_GetEvent(&event) == RC_SUCCESS && event.startTime == 200; }));
  std::this_thread::sleep_for(50ms);  // time for a delivery that must not come
  EXPECT_EQ(receivedA.Copy(), (std::vector<std::int64_t>{10}));
  EXPECT_EQ(receivedEvents.Copy(), (std::vector<std::int64_t>{100}));
}

std::atomic<int> disconnectsFromCallback{0};

// Disconnects from inside the library's own delivery thread, while the
// receive loop waits to publish the next sample.
void TR_API DisconnectingSample(GazeSampleStruct sample) {
  receivedA.Add(sample.timestamp);
  std::this_thread::sleep_for(200ms);  // the next sample reaches the receive loop meanwhile
  tr_Disconnect();
  ++disconnectsFromCallback;
}

TEST_F(GazeCallbackThreads, CallbackThatDisconnectsEndsTheConnectionWithoutHanging) {
  ConnectScripted();
  tr_SetSampleCallback(DisconnectingSample);
  Send(SampleAt(10));
  ASSERT_TRUE(Eventually([] { return receivedA.Has(10); }));
  Send(SampleAt(11));
  ASSERT_TRUE(Eventually([] { return disconnectsFromCallback == 1; }));
  EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
  // The connection's threads, the disconnecting one included, have ended:
  // a new connection starts its own set and works.
  ASSERT_EQ(Connect(), RC_SUCCESS);
  Send(SampleAt(30));
  GazeSampleStruct sample{};
  EXPECT_TRUE(
      Eventually([&] { return tr_GetSample(&sample) == RC_SUCCESS && sample.timestamp == 30; }));
  EXPECT_EQ(receivedA.Copy(), (std::vector<std::int64_t>{10}));
}

}  // namespace
}  // namespace tiravo::test
