// The two calibration settings that the server also reports ("ET_CPA"):
// whether it accepts points by itself and how fast it calibrates. Written by
// the calibration set-up and by the server's replies on the receive thread,
// read by the calibration functions; single ints, so atomics suffice.
#pragma once

#include <atomic>

namespace tiravo {

// The server's parameter numbers of the two settings.
inline constexpr int kCalibrationParameterAutoAccept = 2;
inline constexpr int kCalibrationParameterSpeed = 3;

struct CalibrationParameters {
  std::atomic<int> autoAccept{1};  // 1: the server accepts points by itself
  std::atomic<int> speed{0};       // 0 slow, 1 fast
};

// The one set, created with its defaults when the library is loaded.
CalibrationParameters& CalibrationSettings();

}  // namespace tiravo
