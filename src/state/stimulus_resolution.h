// The size of the stimulus area in pixels, set by tr_SetResolution. While it
// is unset (0 x 0) the calibration display uses the monitor's own size.
//
// Written on the caller's thread, read by calibration; width and height are
// kept in one atomic word so that a reader never sees one half of a change.
#pragma once

#include <atomic>
#include <cstdint>

#include "state/module.h"

namespace tiravo {

struct Resolution {
  int width = 0;
  int height = 0;

  bool IsSet() const { return width > 0 && height > 0; }
};

class StimulusResolutionStore {
 public:
  void Store(Resolution resolution) {
    const std::uint64_t packed =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(resolution.width)) << 32 |
        static_cast<std::uint32_t>(resolution.height);
    packed_.store(packed, std::memory_order_relaxed);
  }
  Resolution Load() const {
    const std::uint64_t packed = packed_.load(std::memory_order_relaxed);
    return {static_cast<int>(static_cast<std::uint32_t>(packed >> 32)),
            static_cast<int>(static_cast<std::uint32_t>(packed))};
  }

 private:
  std::atomic<std::uint64_t> packed_{0};
};

// The one store of the library (a member of the library object); it keeps
// its value across connections.
template <>
StimulusResolutionStore& Module<StimulusResolutionStore>();
inline StimulusResolutionStore& StimulusResolution() { return Module<StimulusResolutionStore>(); }

}  // namespace tiravo
