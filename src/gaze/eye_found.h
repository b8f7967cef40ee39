// Whether a sample carries a measured eye: the test that the data quality
// and the AOI tests share.
#pragma once

#include <cmath>

#include "TiravoAPI.h"

namespace tiravo {

// An eye counts as found in a sample when its pupil diameter is above 0 (a
// closed or lost eye reads 0, an eye the sample does not carry -1) and its
// gaze is a number ("nan" from a peer must not count as a position).
inline bool EyeFound(const EyeValueStruct& eye) {
  return eye.diameter > 0.0 && std::isfinite(eye.gazeX) && std::isfinite(eye.gazeY);
}

}  // namespace tiravo
