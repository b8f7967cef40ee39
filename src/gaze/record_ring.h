// A bounded ring of records with one writer that never waits: when the
// readers fall behind, the writer overwrites the oldest record, and the
// readers learn how many records they lost that way.
//
// The writer (the receive thread) takes no lock and allocates nothing. Each
// slot carries a stamp, odd while the writer fills it and even once it holds
// a complete record, written around the record's words as a sequence lock:
// a reader copies the words, checks the stamp again, and drops a copy that
// the writer overwrote meanwhile. The words are atomics, so that a copy that
// races with the writer is a defined (and discarded) read; they are stored
// with release and loaded with acquire order, which keeps the stamp checks
// on either side of the copy without fences (plain moves on x86).
//
// Readers are serialised by their owner (a lock the writer never takes):
// Read, Clear, Queued and Overwritten run under it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace tiravo {

template <class Record>
class RecordRing {
  static_assert(std::is_trivially_copyable_v<Record>, "records are copied as words");

 public:
  // Null when the memory for `capacity` (at least 1) records cannot be had.
  static std::unique_ptr<RecordRing> Create(std::size_t capacity) {
    if (capacity == 0) return nullptr;
    std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[capacity]);
    if (!slots) return nullptr;
    return std::unique_ptr<RecordRing>(new (std::nothrow) RecordRing(capacity, std::move(slots)));
  }

  std::size_t capacity() const { return capacity_; }

  // The writer: stores `record` as the newest, over the oldest when full.
  void Push(const Record& record) {
    const std::uint64_t index = head_.load(std::memory_order_relaxed);
    Slot& slot = slots_[index % capacity_];
    std::array<std::uint64_t, kWords> words{};
    std::memcpy(words.data(), &record, sizeof(Record));
    slot.stamp.store(WritingStamp(index), std::memory_order_relaxed);
    // A reader that sees any of these words sees the odd stamp after them.
    for (std::size_t i = 0; i < kWords; ++i) {
      slot.words[i].store(words[i], std::memory_order_release);
    }
    slot.stamp.store(WrittenStamp(index), std::memory_order_release);
    head_.store(index + 1, std::memory_order_release);
  }

  // A reader: copies up to `count` of the oldest unread records into `out`,
  // oldest first, and returns how many.
  std::size_t Read(Record* out, std::size_t count) {
    std::size_t copied = 0;
    while (copied < count) {
      const std::uint64_t head = head_.load(std::memory_order_acquire);
      if (tail_ >= head) break;
      // The records before the last `capacity` pushed ones are gone.
      if (head - tail_ > capacity_) {
        lost_ += head - capacity_ - tail_;
        tail_ = head - capacity_;
      }
      if (TryCopy(tail_, out[copied])) {
        ++copied;
      } else {
        ++lost_;  // the writer replaced it while it was copied
      }
      ++tail_;
    }
    return copied;
  }

  // A reader: forgets every unread record. Those that were overwritten
  // already stay counted; the others are not counted as overwritten.
  void Clear() {
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    if (head - tail_ > capacity_) lost_ += head - capacity_ - tail_;
    tail_ = head;
  }

  // A reader: how many records wait to be read.
  std::size_t Queued() const {
    const std::uint64_t unread = head_.load(std::memory_order_acquire) - tail_;
    return static_cast<std::size_t>(unread < capacity_ ? unread : capacity_);
  }

  // A reader: how many records were overwritten before anyone read them,
  // including those that the next read will find gone.
  std::uint64_t Overwritten() const {
    const std::uint64_t unread = head_.load(std::memory_order_acquire) - tail_;
    return lost_ + (unread > capacity_ ? unread - capacity_ : 0);
  }

 private:
  static constexpr std::size_t kWords = (sizeof(Record) + 7) / 8;

  struct Slot {
    // WrittenStamp(i) once it holds record i, WritingStamp(i) while it is
    // being filled with it, 0 before its first record.
    std::atomic<std::uint64_t> stamp{0};
    std::array<std::atomic<std::uint64_t>, kWords> words{};
  };

  static std::uint64_t WritingStamp(std::uint64_t index) { return 2 * index + 1; }
  static std::uint64_t WrittenStamp(std::uint64_t index) { return 2 * index + 2; }

  RecordRing(std::size_t capacity, std::unique_ptr<Slot[]> slots)
      : capacity_(capacity), slots_(std::move(slots)) {}

  // Copies record `index` into `out`; false when its slot no longer holds it.
  bool TryCopy(std::uint64_t index, Record& out) const {
    const Slot& slot = slots_[index % capacity_];
    const std::uint64_t expected = WrittenStamp(index);
    if (slot.stamp.load(std::memory_order_acquire) != expected) return false;
    std::array<std::uint64_t, kWords> words;
    for (std::size_t i = 0; i < kWords; ++i) {
      words[i] = slot.words[i].load(std::memory_order_acquire);
    }
    if (slot.stamp.load(std::memory_order_relaxed) != expected) return false;
    std::memcpy(&out, words.data(), sizeof(Record));
    return true;
  }

  const std::size_t capacity_;
  const std::unique_ptr<Slot[]> slots_;
  // Records pushed so far; written by the writer only.
  std::atomic<std::uint64_t> head_{0};
  // The readers' side: the next record to read and the records lost so far.
  std::uint64_t tail_ = 0;
  std::uint64_t lost_ = 0;
};

}  // namespace tiravo
