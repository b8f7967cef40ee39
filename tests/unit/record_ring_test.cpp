// The ring and queue behind tr_ReadSamples: order, wrap, overwriting the
// oldest with an exact count, capacity changes, and a reader on another
// thread while the writer never waits.
#include "gaze/record_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "gaze/record_queue.h"

namespace tiravo {
namespace {

// A sample whose every value follows from its time stamp, so that a torn
// copy (half of one record, half of another) shows.
GazeSampleStruct Numbered(std::int64_t n) {
  GazeSampleStruct sample{};
  sample.timestamp = n;
  const double v = static_cast<double>(n);
  sample.leftEye = {v, v + 1, v + 2, v + 3, v + 4, v + 5};
  sample.rightEye = {-v, -v - 1, -v - 2, -v - 3, -v - 4, -v - 5};
  sample.planeNumber = static_cast<int>(n % 1000);
  return sample;
}

bool IsWhole(const GazeSampleStruct& s) {
  const GazeSampleStruct expected = Numbered(s.timestamp);
  return s.leftEye.gazeX == expected.leftEye.gazeX &&
         s.leftEye.eyePositionZ == expected.leftEye.eyePositionZ &&
         s.rightEye.gazeX == expected.rightEye.gazeX &&
         s.rightEye.eyePositionZ == expected.rightEye.eyePositionZ &&
         s.planeNumber == expected.planeNumber;
}

std::vector<std::int64_t> ReadTimes(RecordRing<GazeSampleStruct>& ring, std::size_t count) {
  std::vector<GazeSampleStruct> out(count);
  out.resize(ring.Read(out.data(), count));
  std::vector<std::int64_t> times;
  for (const GazeSampleStruct& s : out) {
    EXPECT_TRUE(IsWhole(s));
    times.push_back(s.timestamp);
  }
  return times;
}

using Times = std::vector<std::int64_t>;

TEST(RecordRing, ReadsInOrderAcrossTheWrap) {
  auto ring = RecordRing<GazeSampleStruct>::Create(4);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ReadTimes(*ring, 4), Times{});
  for (int n = 1; n <= 3; ++n) ring->Push(Numbered(n));
  EXPECT_EQ(ring->Queued(), 3u);
  EXPECT_EQ(ReadTimes(*ring, 2), (Times{1, 2}));
  for (int n = 4; n <= 6; ++n) ring->Push(Numbered(n));  // slots 0 and 1 again
  EXPECT_EQ(ReadTimes(*ring, 10), (Times{3, 4, 5, 6}));
  EXPECT_EQ(ring->Queued(), 0u);
  EXPECT_EQ(ring->Overwritten(), 0u);
}

TEST(RecordRing, OverwritesTheOldestAndCountsEachOnce) {
  auto ring = RecordRing<GazeSampleStruct>::Create(3);
  ASSERT_TRUE(ring);
  for (int n = 1; n <= 8; ++n) ring->Push(Numbered(n));
  EXPECT_EQ(ring->Queued(), 3u);
  EXPECT_EQ(ring->Overwritten(), 5u) << "counted before the next read finds them gone";
  EXPECT_EQ(ReadTimes(*ring, 10), (Times{6, 7, 8}));
  EXPECT_EQ(ring->Overwritten(), 5u);
  ring->Push(Numbered(9));
  ring->Push(Numbered(10));
  EXPECT_EQ(ReadTimes(*ring, 1), Times{9});
  for (int n = 11; n <= 14; ++n) ring->Push(Numbered(n));  // 10 and 11 go
  EXPECT_EQ(ReadTimes(*ring, 10), (Times{12, 13, 14}));
  EXPECT_EQ(ring->Overwritten(), 7u);
}

TEST(RecordRing, ClearForgetsWithoutCountingAndCapacityOneWorks) {
  auto ring = RecordRing<GazeSampleStruct>::Create(1);
  ASSERT_TRUE(ring);
  ring->Push(Numbered(1));
  ring->Push(Numbered(2));
  ring->Clear();
  EXPECT_EQ(ring->Queued(), 0u);
  EXPECT_EQ(ring->Overwritten(), 1u);
  ring->Push(Numbered(3));
  EXPECT_EQ(ReadTimes(*ring, 5), Times{3});
  EXPECT_FALSE(RecordRing<GazeSampleStruct>::Create(0));
}

TEST(RecordQueue, ANewCapacityStartsEmptyAndKeepsTheOverwriteTotal) {
  RecordQueue<GazeSampleStruct> queue(2);
  for (int n = 1; n <= 5; ++n) queue.Push(Numbered(n));
  EXPECT_EQ(queue.Snapshot().overwritten, 3u);
  ASSERT_TRUE(queue.SetCapacity(10));
  auto fill = queue.Snapshot();
  EXPECT_EQ(fill.capacity, 10u);
  EXPECT_EQ(fill.queued, 0u);
  EXPECT_EQ(fill.overwritten, 3u);
  queue.Push(Numbered(6));
  GazeSampleStruct out[4];
  ASSERT_EQ(queue.Read(out, 4), 1u);
  EXPECT_EQ(out[0].timestamp, 6);
}

// The writer runs flat out while a reader takes batches: every record the
// reader gets is whole and newer than the one before, and what it got plus
// what was overwritten is everything that was pushed.
TEST(RecordQueueThreads, ReaderOnAnotherThreadGetsWholeRecordsInOrder) {
  constexpr std::int64_t kPushes = 200'000;
  RecordQueue<GazeSampleStruct> queue(256);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (std::int64_t n = 1; n <= kPushes; ++n) queue.Push(Numbered(n));
    done = true;
  });
  std::vector<GazeSampleStruct> batch(64);
  std::int64_t last = 0;
  std::int64_t received = 0;
  bool torn = false;
  bool backwards = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const bool finished = done.load();
    const std::size_t read = queue.Read(batch.data(), batch.size());
    for (std::size_t i = 0; i < read; ++i) {
      torn = torn || !IsWhole(batch[i]);
      backwards = backwards || batch[i].timestamp <= last;
      last = batch[i].timestamp;
    }
    received += static_cast<std::int64_t>(read);
    if (finished && read == 0) break;
    if (std::chrono::steady_clock::now() > deadline) break;
  }
  writer.join();
  EXPECT_FALSE(torn);
  EXPECT_FALSE(backwards);
  EXPECT_EQ(last, kPushes);
  EXPECT_EQ(received + static_cast<std::int64_t>(queue.Snapshot().overwritten), kPushes);
}

// Capacity changes while the writer pushes: no push writes into a ring that
// was freed (the sanitizers would see it), and the writer never waits.
TEST(RecordQueueThreads, CapacityChangesWhileTheWriterPushes) {
  RecordQueue<GazeSampleStruct> queue(16);
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> pushed{0};
  std::thread writer([&] {
    for (std::int64_t n = 1; !stop.load(); ++n) {
      queue.Push(Numbered(n));
      pushed = n;
    }
  });
  GazeSampleStruct out[8];
  // At least 200 changes, and on until the writer has pushed a good many
  // records meanwhile (it may start late).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int round = 0;
  for (; round < 200 || pushed.load() < 20'000; ++round) {
    if (std::chrono::steady_clock::now() > deadline) break;
    ASSERT_TRUE(queue.SetCapacity(static_cast<std::size_t>(1 + round % 37)));
    const std::size_t read = queue.Read(out, 8);
    for (std::size_t i = 0; i < read; ++i) EXPECT_TRUE(IsWhole(out[i]));
  }
  stop = true;
  writer.join();
  EXPECT_GE(pushed.load(), 20'000);
}

}  // namespace
}  // namespace tiravo
