// The distance limits of the head box that LYN OEM servers report
// ("ET_HDR"), in the unit of the eye position's distance; drawn by the
// tracking monitor. 0 until the server has sent them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace tiravo {

struct HeadBoxLimits {
  enum Index : std::size_t { kNearOuter, kNearInner, kFarInner, kFarOuter, kCount };

  // Written on the receive thread, read by the tracking monitor.
  std::array<std::atomic<int>, kCount> headBoxLimits{};
};

// The one set of limits.
HeadBoxLimits& HeadBox();

}  // namespace tiravo
