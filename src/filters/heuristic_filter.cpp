#include "filters/heuristic_filter.h"

#include <cmath>

namespace tiravo {

namespace {

// The one of p and q nearer to value; q when both are as near.
double NearerOf(double p, double q, double value) {
  return std::fabs(value - p) < std::fabs(value - q) ? p : q;
}

// Corrects one coordinate of the held values, given the newest value. All
// comparisons are strict, so a NaN never looks like a peak or a valley.
void RemoveSpikes(double newest, double& last, double& beforeLast, double oldest) {
  // One sample sticking out between its neighbours.
  if ((newest > last && beforeLast > last) || (newest < last && beforeLast < last)) {
    last = NearerOf(newest, beforeLast, last);
  }
  // Two equal samples sticking out between their neighbours; sees the value
  // the one-sample step left.
  if (beforeLast == last && last != newest && oldest != beforeLast) {
    last = NearerOf(oldest, newest, last);
    beforeLast = last;
  }
}

}  // namespace

GazeSampleStruct HeuristicFilter::Apply(GazeSampleStruct sample) {
  // Each coordinate's steps touch only that coordinate, so running both steps
  // per coordinate is the same as running the first step for all four first.
  const GazeCoordinates newest = GetGazeCoordinates(sample);
  GazeCoordinates last = GetGazeCoordinates(last_);
  GazeCoordinates beforeLast = GetGazeCoordinates(beforeLast_);
  const GazeCoordinates oldest = GetGazeCoordinates(oldest_);
  for (int i = 0; i < GazeCoordinates::kCount; ++i) {
    RemoveSpikes(newest.values[i], last.values[i], beforeLast.values[i], oldest.values[i]);
  }
  SetGazeCoordinates(last_, last);
  SetGazeCoordinates(beforeLast_, beforeLast);

  oldest_ = beforeLast_;
  beforeLast_ = last_;
  last_ = sample;
  return oldest_;
}

}  // namespace tiravo
