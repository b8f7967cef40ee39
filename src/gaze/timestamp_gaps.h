// Samples missing from the server's stream, told from the gaps between the
// samples' time stamps: at a sample rate of r Hz consecutive samples lie
// 1/r s apart, so a step of n periods means n - 1 samples that never
// arrived. A sample that arrives after a later one fills a gap counted
// before (it came late); one whose time stamp arrived already is a
// duplicate. Receive thread only; pure logic.
#pragma once

#include <cstdint>

namespace tiravo {

class TimestampGaps {
 public:
  // What one sample changed.
  struct Step {
    // Samples found missing (negative: a late sample filled a gap).
    std::int64_t missing = 0;
    bool late = false;
    bool duplicate = false;
  };

  // Notes the sample of `timestampUs` at `sampleRate` Hz. A rate of 0 or
  // less (not known yet) measures nothing; a new rate starts afresh.
  Step Note(std::int64_t timestampUs, int sampleRate);

  // The next sample starts afresh: the stream was paused or restarted.
  void Restart() { started_ = false; }

 private:
  // How many periods back the arrived samples are remembered. A sample
  // further back than this is taken for a restart of the server's clock.
  static constexpr std::int64_t kWindow = 64;

  bool started_ = false;
  int sampleRate_ = 0;
  std::int64_t newest_ = 0;
  // Bit k: the sample k periods before the newest has arrived.
  std::uint64_t arrived_ = 0;
};

}  // namespace tiravo
