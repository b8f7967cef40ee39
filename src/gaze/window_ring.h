// The finished stretches of a sliding window: the receive thread hands one
// in at a time (a few times a second), any thread takes a copy of them all.
// A fixed ring under a lock, so that the receive thread only ever waits for
// a reader's copy of a few kilobytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>

namespace tiravo {

template <class Entry, int kSize>
class WindowRing {
 public:
  struct Copy {
    std::array<Entry, kSize> entries{};
    int count = 0;   // entries[0 .. count) are in use
    int newest = 0;  // the index of the newest one, when count > 0
  };

  void Push(const Entry& entry) {
    std::lock_guard guard(lock_);
    ring_.entries[static_cast<std::size_t>(next_)] = entry;
    ring_.newest = next_;
    next_ = (next_ + 1) % kSize;
    ring_.count = std::min(ring_.count + 1, kSize);
  }

  void Clear() {
    std::lock_guard guard(lock_);
    ring_.count = 0;
    next_ = 0;
  }

  Copy Take() const {
    std::lock_guard guard(lock_);
    return ring_;
  }

 private:
  mutable std::mutex lock_;
  Copy ring_;
  int next_ = 0;
};

}  // namespace tiravo
