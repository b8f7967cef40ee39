// Blinks and lost eyes at set rates (EyeLossRates), on the frames' time
// stamps: each kind is a seeded Poisson series of events of random length.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "tiravo/sim/types.h"

namespace tiravo::sim {

// What the schedule does to one frame.
struct EyeLoss {
  bool blink = false;  // both eyes closed
  bool left = false;   // the tracker lost the left eye
  bool right = false;  // the tracker lost the right eye
};

class EyeLossSchedule {
 public:
  explicit EyeLossSchedule(std::uint64_t seed);
  // New rates take effect from the next frame on; events under way end.
  void setRates(EyeLossRates rates);
  const EyeLossRates& rates() const { return rates_; }
  // The frame at `timestampUs` (microseconds, increasing from call to call).
  EyeLoss at(std::int64_t timestampUs);

 private:
  // One kind of event: when the next one starts and until when the current one lasts.
  struct Series {
    double perMinute = 0.0;
    double shortestSeconds = 0.0;
    double longestSeconds = 0.0;
    std::optional<std::int64_t> nextStartUs;
    std::int64_t endUs = 0;
    bool active(std::int64_t timestampUs, std::mt19937_64& random);
  };

  std::mt19937_64 random_;
  EyeLossRates rates_;
  Series blinks_;
  Series losses_;
  bool lossOfLeft_ = false;
};

}  // namespace tiravo::sim
