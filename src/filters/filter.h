// The interface of the gaze filters of the sample chain. A filter consumes
// one sample per call and returns the sample to publish in its place; it may
// hold samples back, so the returned one need not be the one passed in.
#pragma once

#include "TiravoAPI.h"

namespace tiravo {

class Filter {
 public:
  virtual ~Filter() = default;

  // Runs on the receive thread only, once per decoded sample.
  virtual GazeSampleStruct Apply(GazeSampleStruct sample) = 0;

  // Set at construction and never changed.
  bool active() const { return active_; }

 protected:
  Filter() = default;
  Filter(const Filter&) = default;
  Filter& operator=(const Filter&) = default;

 private:
  bool active_ = true;
};

// The four gaze coordinates of a sample, the only values the filters change,
// in the order in which they are processed.
struct GazeCoordinates {
  static constexpr int kCount = 4;
  double values[kCount];
};

GazeCoordinates GetGazeCoordinates(const GazeSampleStruct& sample);
void SetGazeCoordinates(GazeSampleStruct& sample, const GazeCoordinates& coordinates);

}  // namespace tiravo
