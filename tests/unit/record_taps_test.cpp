// The record taps beside the caller's queues: a tap takes records only while
// open, keeps their order, counts what its consumer lost, and wakes a
// consumer that waits as soon as a record comes.
#include "gaze/record_taps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "TiravoAPI.h"

namespace tiravo {
namespace {

GazeSampleStruct SampleAt(std::int64_t timestamp) {
  GazeSampleStruct sample{};
  sample.timestamp = timestamp;
  // Half of a small whole number is exact in a double, so the tests can compare it with EXPECT_EQ.
  sample.leftEye.gazeX = static_cast<double>(timestamp) / 2;
  return sample;
}

TEST(RecordTapTest, TakesRecordsOnlyWhileOpenInOrder) {
  RecordTap tap;
  tap.PushSample(SampleAt(1));  // closed: not taken
  ASSERT_TRUE(tap.Open(8, 4, 2));
  for (std::int64_t t = 2; t <= 4; ++t) tap.PushSample(SampleAt(t));
  GazeEventStruct event{};
  event.startTime = 7;
  tap.PushEvent(event);
  TappedRemark remark;
  remark.text = "stimulus on";
  tap.PushRemark(remark);
  tap.Close();
  tap.PushSample(SampleAt(5));  // closed again

  GazeSampleStruct samples[8];
  ASSERT_EQ(tap.ReadSamples(samples, 8), 3u);  // what was queued stays readable
  for (int i = 0; i < 3; ++i) {
    // Index 0 holds time stamp 2: samples 1 and 5 were pushed while the tap was closed and left no
    // trace.
    EXPECT_EQ(samples[i].timestamp, i + 2);
    EXPECT_EQ(samples[i].leftEye.gazeX, static_cast<double>(i + 2) / 2);
  }
  GazeEventStruct events[4];
  ASSERT_EQ(tap.ReadEvents(events, 4), 1u);
  EXPECT_EQ(events[0].startTime, 7);
  std::vector<TappedRemark> remarks;
  ASSERT_EQ(tap.ReadRemarks(remarks), 1u);
  EXPECT_EQ(remarks[0].text, "stimulus on");
}

TEST(RecordTapTest, CountsWhatTheConsumerLostAndStartsAnewAtOpen) {
  RecordTap tap;
  ASSERT_TRUE(tap.Open(4, 4, 2));
  for (std::int64_t t = 1; t <= 10; ++t) tap.PushSample(SampleAt(t));
  for (int i = 0; i < 3; ++i) tap.PushRemark(TappedRemark{});
  // Ten samples into room for four lose six; three remarks into room for two lose one. Both counts
  // are due before anything is read.
  EXPECT_EQ(tap.LossesSinceOpen().samples, 6u);
  EXPECT_EQ(tap.LossesSinceOpen().remarks, 1u);
  GazeSampleStruct samples[4];
  ASSERT_EQ(tap.ReadSamples(samples, 4), 4u);
  EXPECT_EQ(samples[0].timestamp, 7);  // the newest four

  // Opened again with no Close between. The loss counts return to zero even though the remarks
  // still queued were never read.
  ASSERT_TRUE(tap.Open(4, 4, 2));
  EXPECT_EQ(tap.LossesSinceOpen().samples, 0u);
  EXPECT_EQ(tap.LossesSinceOpen().remarks, 0u);
  EXPECT_EQ(tap.ReadSamples(samples, 4), 0u);
}

TEST(RecordTapTest, AWaitingConsumerWakesForEachRecordAndForInterrupt) {
  RecordTap tap;
  ASSERT_TRUE(tap.Open(1024, 16, 16));
  constexpr std::int64_t kSamples = 500;
  std::vector<std::int64_t> seen;
  std::thread consumer([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    GazeSampleStruct batch[64];
    // Only this thread touches the vector until the join, so it needs no lock. The deadline is
    // looked at between waits, so the last wait can run past it.
    while (static_cast<std::int64_t>(seen.size()) < kSamples &&
           std::chrono::steady_clock::now() < deadline) {
      // A long limit: only the pushes can end these waits in time.
      tap.WaitForRecords(std::chrono::seconds(10));
      // Several pushes may fall into one wait, so a whole batch is taken; a wait that yields
      // nothing just goes round again.
      const std::size_t n = tap.ReadSamples(batch, 64);
      for (std::size_t i = 0; i < n; ++i) seen.push_back(batch[i].timestamp);
    }
  });
  // All 500 samples fit into the 1024 places, so none is lost even if the consumer starts late.
  // The pause after every fiftieth lets it run dry and wait afresh.
  for (std::int64_t t = 1; t <= kSamples; ++t) {
    tap.PushSample(SampleAt(t));
    if (t % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  consumer.join();
  ASSERT_EQ(static_cast<std::int64_t>(seen.size()), kSamples);
  for (std::int64_t i = 0; i < kSamples; ++i) EXPECT_EQ(seen[i], i + 1);

  const auto before = std::chrono::steady_clock::now();
  std::thread stopper([&] {
    // Gives the main thread time to be inside its wait when the interrupt comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tap.Interrupt();
  });
  tap.WaitForRecords(std::chrono::seconds(20));
  stopper.join();
  // Ten seconds lies well above the 20 ms pause and well below the wait's own 20 s limit, so a
  // wait that ran to its limit fails here.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
}

}  // namespace
}  // namespace tiravo
