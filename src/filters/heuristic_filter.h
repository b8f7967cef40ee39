// The first stage of the gaze filter chain: removes spikes of one sample, or
// of two equal samples, from each gaze coordinate. To see the neighbours on
// both sides of a value it holds two samples back: each call returns the
// sample received two calls earlier, with its gaze coordinates corrected.
#pragma once

#include "filters/filter.h"

namespace tiravo {

class HeuristicFilter final : public Filter {
 public:
  // Depth of the spike removal: spikes of one and of two samples.
  static constexpr int kLevel = 2;

  // The three held records start all zero, so the first two calls return
  // zero records and the zeros act as neighbours of the first samples.
  HeuristicFilter() = default;

  GazeSampleStruct Apply(GazeSampleStruct sample) override;

 private:
  GazeSampleStruct last_{};        // the last sample received
  GazeSampleStruct beforeLast_{};  // the sample before last_
  GazeSampleStruct oldest_{};      // the sample before beforeLast_
};

}  // namespace tiravo
