// A queue of every record that the receive thread publishes, for callers
// that want each one in order rather than only the newest: a RecordRing
// whose capacity a caller may change at any time.
//
// The receive thread pushes without a lock. Readers (any thread) and
// capacity changes exclude one another with a lock that the receive thread
// never takes; a read holds it only for copying the records out.
//
// A new ring replaces the old one under the readers' lock; the old one is
// freed once the receive thread is seen outside a push, so it never writes
// into freed memory. The push announces itself in `pushing_` before it loads
// the ring; both sides use sequentially consistent operations, so a change
// that sees no push running knows that every later push sees the new ring.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "gaze/record_ring.h"

namespace tiravo {

template <class Record>
class RecordQueue {
 public:
  using Ring = RecordRing<Record>;

  // A queue with no ring takes nothing until SetCapacity succeeds.
  explicit RecordQueue(std::size_t capacity) {
    owned_ = Ring::Create(capacity);
    ring_.store(owned_.get());
  }

  // The receive thread.
  void Push(const Record& record) {
    pushing_.store(true);
    if (Ring* ring = ring_.load()) ring->Push(record);
    pushing_.store(false, std::memory_order_release);
  }

  // Any thread: up to `count` of the oldest unread records, oldest first.
  std::size_t Read(Record* out, std::size_t count) {
    std::lock_guard guard(readers_);
    return owned_ ? owned_->Read(out, count) : 0;
  }

  // Any thread: a new, empty ring of `capacity` records. False (and the
  // queue unchanged) when the memory cannot be had.
  bool SetCapacity(std::size_t capacity) {
    std::unique_ptr<Ring> ring = Ring::Create(capacity);
    if (!ring) return false;
    std::lock_guard guard(readers_);
    ring_.store(ring.get());
    while (pushing_.load()) std::this_thread::yield();  // one push, not a wait for data
    if (owned_) retiredOverwrites_ += owned_->Overwritten();
    owned_ = std::move(ring);
    return true;
  }

  // Any thread: forgets the unread records.
  void Clear() {
    std::lock_guard guard(readers_);
    if (owned_) owned_->Clear();
  }

  struct Fill {
    std::size_t capacity = 0;
    std::size_t queued = 0;
    // Records overwritten before they were read, since the queue was made.
    std::uint64_t overwritten = 0;
  };
  Fill Snapshot() {
    std::lock_guard guard(readers_);
    if (!owned_) return {0, 0, retiredOverwrites_};
    return {owned_->capacity(), owned_->Queued(), retiredOverwrites_ + owned_->Overwritten()};
  }

 private:
  std::mutex readers_;
  // Under `readers_`: the ring and what the rings before it lost.
  std::unique_ptr<Ring> owned_;
  std::uint64_t retiredOverwrites_ = 0;
  // The ring the receive thread pushes into, and whether it is pushing now.
  std::atomic<Ring*> ring_{nullptr};
  std::atomic<bool> pushing_{false};
};

}  // namespace tiravo
