// Fault injection on what the simulator sends: per first word of a datagram,
// drop the first few, delay, duplicate, garble or re-route them.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "tiravo/sim/types.h"

namespace tiravo::sim {

struct Outgoing {
  std::string bytes;
  int copies = 1;
  bool fromOtherSource = false;
  std::chrono::milliseconds delay{0};
};

class FaultInjector {
 public:
  explicit FaultInjector(std::uint64_t seed) : random_(seed) {}

  void set(std::string word, ReplyFault fault);
  void clear() { faults_.clear(); }
  // How to send this datagram; nothing when the fault drops it.
  std::optional<Outgoing> apply(std::string bytes);

 private:
  struct Armed {
    ReplyFault fault;
    int dropsLeft = 0;
  };
  std::string garbled(std::string bytes);

  std::map<std::string, Armed, std::less<>> faults_;
  std::mt19937_64 random_;
};

}  // namespace tiravo::sim
