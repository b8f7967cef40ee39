// The server's clock as seen from this computer, from the gaze samples: each
// sample pairs the server's time stamp s with the steady-clock moment a it
// arrived here, and a - s is the clock offset plus the sample's delay on its
// way. The delay is never negative and varies, so the smallest a - s of a
// stretch of samples is the offset plus the shortest delay: a minimum filter,
// as clock-synchronisation layers use. The minima of short bins over a
// sliding window lie on a straight line when the server's clock runs at a
// slightly other rate; a least-squares line through them (with bins that a
// held-up receive loop lifted left out) gives the offset and the rate, and so
// follows a slow drift.
//
// AddSample runs on the receive thread and touches only its own bin; a
// finished bin is handed over under a lock, four times a second. Fit may be
// called from any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "gaze/window_ring.h"

namespace tiravo {

// The line through the bin minima: at server time s the smallest a - s is
// lagMicroseconds + rate * (s - referenceServerMicroseconds).
struct ClockFit {
  std::int64_t referenceServerMicroseconds = 0;  // the newest bin's minimum
  double lagMicroseconds = 0.0;
  double rate = 0.0;                  // change of the lag per microsecond of server time
  double residualMicroseconds = 0.0;  // standard deviation of the bins used around the line
  int bins = 0;                       // bins the line went through

  double LagAt(std::int64_t serverMicroseconds) const {
    return lagMicroseconds +
           rate * static_cast<double>(serverMicroseconds - referenceServerMicroseconds);
  }
};

class ClockEstimator {
 public:
  // Bins of a quarter of a second of server time, 32 of them: 8 seconds.
  static constexpr std::int64_t kBinMicroseconds = 250'000;
  static constexpr int kWindowBins = 32;

  // Receive thread (or while none runs).
  void AddSample(std::int64_t serverMicroseconds, std::int64_t arrivalMicroseconds);
  // Forgets everything: at the start of a connection, before its samples.
  void Reset();

  // Nothing until the first bin has been finished.
  std::optional<ClockFit> Fit() const;

 private:
  struct BinMinimum {
    std::int64_t serverMicroseconds = 0;
    std::int64_t lagMicroseconds = 0;  // arrival - server
  };

  // The receive thread's open bin.
  bool binOpen_ = false;
  std::int64_t binStart_ = 0;
  BinMinimum binMinimum_;

  WindowRing<BinMinimum, kWindowBins> finished_;
};

}  // namespace tiravo
