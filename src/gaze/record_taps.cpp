/*
 * Copies published samples, events and remarks into the queues of every open tap and lets a tap's
 * consumer sleep until something arrives. A push checks that the tap is open, stores the record,
 * and only then calls WakeConsumer, which counts it and signals a consumer that has announced a
 * wait. The consumer alternates WaitForRecords with the Read calls. Open must come first, because
 * a tap starts closed and ignores what is pushed into it.
 */
#include "gaze/record_taps.h"

#include "gaze/gaze_module.h"

namespace tiravo {

bool RecordTap::Open(std::size_t sampleCapacity, std::size_t eventCapacity,
                     std::size_t remarkCapacity) {
  open_.store(false, std::memory_order_release);
  if (!samples_.SetCapacity(sampleCapacity) || !events_.SetCapacity(eventCapacity)) return false;
  sampleLossesBefore_ = samples_.Snapshot().overwritten;
  eventLossesBefore_ = events_.Snapshot().overwritten;
  {
    std::lock_guard guard(remarksLock_);
    remarks_.clear();
    remarkCapacity_ = remarkCapacity;
    remarksDropped_ = 0;
  }
  {
    std::lock_guard guard(waitLock_);
    woken_ = false;
  }
  open_.store(true, std::memory_order_release);
  return true;
}

void RecordTap::Close() { open_.store(false, std::memory_order_release); }

void RecordTap::PushSample(const GazeSampleStruct& sample) {
  if (!IsOpen()) return;
  samples_.Push(sample);
  WakeConsumer();
}

void RecordTap::PushEvent(const GazeEventStruct& event) {
  if (!IsOpen()) return;
  events_.Push(event);
  WakeConsumer();
}

void RecordTap::PushRemark(const TappedRemark& remark) {
  if (!IsOpen()) return;
  {
    std::lock_guard guard(remarksLock_);
    // A full queue refuses the new remark, unlike the sample and event rings, which overwrite
    // their oldest record; a capacity of 0 refuses every remark.
    if (remarks_.size() >= remarkCapacity_) {
      ++remarksDropped_;
      return;
    }
    remarks_.push_back(remark);
  }
  WakeConsumer();
}

std::size_t RecordTap::ReadSamples(GazeSampleStruct* out, std::size_t count) {
  return samples_.Read(out, count);
}

std::size_t RecordTap::ReadEvents(GazeEventStruct* out, std::size_t count) {
  return events_.Read(out, count);
}

std::size_t RecordTap::ReadRemarks(std::vector<TappedRemark>& out) {
  std::lock_guard guard(remarksLock_);
  const std::size_t count = remarks_.size();
  for (TappedRemark& remark : remarks_) out.push_back(std::move(remark));
  remarks_.clear();
  return count;
}

bool RecordTap::RecordsWait() {
  if (samples_.Snapshot().queued != 0 || events_.Snapshot().queued != 0) return true;
  std::lock_guard guard(remarksLock_);
  return !remarks_.empty();
}

// The consumer announces its wait before it reads the push count, and a
// push counts itself before it reads the announcement; all four are
// sequentially consistent, so a push that the consumer's read did not see
// finds the announcement and wakes it.
void RecordTap::WaitForRecords(std::chrono::milliseconds limit) {
  waiting_.store(true);
  const std::uint64_t pushes = pushes_.load();
  // A changed count ends the wait even if those records have been read since: with pushesSeen_ at
  // 5 and pushes_ at 6 this returns at once, so the caller must accept finding the queues empty.
  const bool recordsCame = pushes != pushesSeen_ || RecordsWait();
  {
    std::unique_lock lock(waitLock_);
    if (!recordsCame && !woken_) wake_.wait_for(lock, limit, [this] { return woken_; });
    // Cleared even when no sleep took place, so a wake-up ends one wait only; an Interrupt that
    // comes just before the wait stays in woken_ and is not lost.
    woken_ = false;
  }
  waiting_.store(false);
  pushesSeen_ = pushes_.load();
}

void RecordTap::WakeConsumer() {
  pushes_.fetch_add(1);
  // Only the first record of a wait pays for the wake-up.
  if (!waiting_.load() || !waiting_.exchange(false)) return;
  Interrupt();
}

void RecordTap::Interrupt() {
  {
    std::lock_guard guard(waitLock_);
    woken_ = true;
  }
  wake_.notify_one();
}

RecordTap::Losses RecordTap::LossesSinceOpen() {
  Losses losses;
  // SetCapacity carries the overwrite total over to the new ring, so the total noted by Open is
  // subtracted: 7 at Open and 10 now give 3.
  losses.samples = samples_.Snapshot().overwritten - sampleLossesBefore_;
  losses.events = events_.Snapshot().overwritten - eventLossesBefore_;
  std::lock_guard guard(remarksLock_);
  losses.remarks = remarksDropped_;
  return losses;
}

RecordTap& Tap(TapConsumer consumer) {
  return Module<GazeModule>().recordTaps[static_cast<int>(consumer)];
}

void TapSample(const GazeSampleStruct& sample) {
  for (RecordTap& tap : Module<GazeModule>().recordTaps) tap.PushSample(sample);
}

void TapEvent(const GazeEventStruct& event) {
  for (RecordTap& tap : Module<GazeModule>().recordTaps) tap.PushEvent(event);
}

void TapRemark(const TappedRemark& remark) {
  for (RecordTap& tap : Module<GazeModule>().recordTaps) tap.PushRemark(remark);
}

}  // namespace tiravo
