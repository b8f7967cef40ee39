// The newest record of a stream as the receive thread hands it to other
// threads. There is no queue: each record overwrites the one before.
//
// A store is written by the receive thread with a blocking (first spinning)
// enter of its lock and read by caller threads with a non-blocking
// try-enter, so a polling caller never waits and never sees half a record.
// The lock is held only for one copy on either side, except by a delivery
// thread, which holds it for the whole run of the caller's callback (the
// receive loop then waits).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "TiravoAPI.h"
#include "platform/sync.h"

namespace tiravo {

// How long a receive-thread producer waits for a data lock between looks
// at its give-up signal.
inline constexpr std::chrono::microseconds kPublishRetry{1000};

// Takes `guard`'s lock for a producer on the receive thread, giving up
// (false, lock not taken) once `giveUp` is set: a callback that disconnects
// from inside, while it holds the lock, must not leave the receive thread
// waiting for it for ever.
inline bool LockUnlessSet(std::unique_lock<platform::CriticalSection>& guard,
                          const platform::Event& giveUp) {
  while (!guard.try_lock_for(kPublishRetry)) {
    if (giveUp.IsSet()) return false;
  }
  return true;
}

template <class Record>
class LatestRecord {
 public:
  // Receive thread: copies `record` in under the lock. A polling reader
  // holds it for one copy, so the enter spins before it would sleep.
  void Publish(const Record& record) {
    lock_.LockSpinningFirst();
    std::lock_guard guard(lock_, std::adopt_lock);
    StoreLocked(record);
  }
  // The same with the lock already held.
  void StoreLocked(const Record& record) {
    record_ = record;
    ++sequence_;
  }

  platform::CriticalSection& lock() { return lock_; }
  // With the lock held: the record and how many records were published.
  const Record& record() const { return record_; }
  std::uint64_t sequence() const { return sequence_; }

 private:
  platform::CriticalSection lock_;
  Record record_{};
  std::uint64_t sequence_ = 0;
};

// Polling by callers that want each record once. `Key` tells one record from
// the next (a sample's time stamp, an event's times and eye); each getter
// keeps the key of the record it returned last, guarded by the store's lock.
//
// Returns RC_NO_VALID_DATA without touching `out` while the store holds no
// record (`isEmpty`) or the receive thread is writing it. Otherwise writes
// `out` with `convert` and returns RC_SUCCESS for a new record,
// RC_NO_VALID_DATA for the one returned last time.
template <class Record, class Key, class Out, class IsEmpty, class KeyOf, class Convert>
int PollLatest(LatestRecord<Record>& store, Key& lastKey, Out& out, IsEmpty isEmpty, KeyOf keyOf,
               Convert convert) {
  std::unique_lock guard(store.lock(), std::try_to_lock);
  if (!guard.owns_lock()) return RC_NO_VALID_DATA;
  const Record& record = store.record();
  if (isEmpty(record)) return RC_NO_VALID_DATA;
  out = convert(record);
  const Key key = keyOf(record);
  if (key == lastKey) return RC_NO_VALID_DATA;
  lastKey = key;
  return RC_SUCCESS;
}

// A store whose records are delivered to a callback: `signal` (auto-reset)
// is set after each publication and wakes the delivery thread.
template <class Record>
struct CallbackRecord {
  LatestRecord<Record> store;
  platform::Event signal{platform::ResetMode::kAuto};
  // With the store's lock held: the sequence of the last record delivered,
  // so that a wake-up never delivers the same record twice.
  std::uint64_t deliveredSequence = 0;
  // With the store's lock held: whether a callback is installed. Without
  // one the delivery thread is not woken, which saves a system call and a
  // thread switch per record; a callback installed later is signalled from
  // the next record on, as it is installed under this same lock.
  bool callbackInstalled = false;

  // Waits while a callback runs on the record, and gives up (the record is
  // dropped) once `giveUp` is set: a callback that disconnects from inside
  // must not leave the receive thread waiting for it for ever.
  void Publish(const Record& record, const platform::Event& giveUp) {
    bool wake;
    {
      std::unique_lock guard(store.lock(), std::defer_lock);
      if (!LockUnlessSet(guard, giveUp)) return;
      // The record before this one never reached the installed callback.
      if (callbackInstalled && store.sequence() != deliveredSequence) {
        skippedDeliveries_.fetch_add(1, std::memory_order_relaxed);
      }
      store.StoreLocked(record);
      wake = callbackInstalled;
    }
    if (wake) signal.Set();
  }

  // Records that a newer one replaced before the callback got them, since
  // the store was made. Any thread.
  std::uint64_t SkippedDeliveries() const {
    return skippedDeliveries_.load(std::memory_order_relaxed);
  }

 private:
  std::atomic<std::uint64_t> skippedDeliveries_{0};
};

}  // namespace tiravo
