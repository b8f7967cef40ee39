// Applies the sample stream faults to what each camera frame sends: drops,
// reorders and duplicates "ET_SPL" datagrams at random (seeded), and counts
// what it did. Other datagrams pass unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tiravo/sim/types.h"

namespace tiravo::sim {

class SampleStreamShaper {
 public:
  explicit SampleStreamShaper(std::uint64_t seed) : random_(seed) {}

  // Chances outside 0..100 are clamped.
  void setFaults(SampleStreamFaults faults);
  // Shapes the datagrams of one frame in place. A sample held back goes out
  // after the next sample sent, or with the next frame that has no sample.
  void shape(std::vector<std::string>& datagrams);
  const SampleStreamCounts& counts() const { return counts_; }

 private:
  struct Held {
    std::string bytes;
    int copies = 1;
  };
  bool happens(double percent);
  void send(std::string bytes, int copies, std::vector<std::string>& out);

  SampleStreamFaults faults_;
  std::mt19937_64 random_;
  std::optional<Held> held_;
  bool anySent_ = false;
  std::uint64_t dropsSinceSent_ = 0;
  SampleStreamCounts counts_;
};

}  // namespace tiravo::sim
