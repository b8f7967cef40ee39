#include "filters/fixation_average_filter.h"

#include <cmath>

namespace tiravo {

namespace {

// A sample with all six of these values at 0 carries nothing; a NaN counts as
// a value.
bool CarriesValues(const GazeSampleStruct& sample) {
  return sample.leftEye.gazeX != 0 || sample.leftEye.gazeY != 0 || sample.leftEye.diameter != 0 ||
         sample.rightEye.gazeX != 0 || sample.rightEye.gazeY != 0 || sample.rightEye.diameter != 0;
}

bool HasValidGaze(const GazeSampleStruct& sample) {
  return (sample.leftEye.gazeX > 0 && sample.leftEye.gazeY > 0) ||
         (sample.rightEye.gazeX > 0 && sample.rightEye.gazeY > 0);
}

}  // namespace

void FixationAverageFilter::AddToHistory(const GazeCoordinates& coordinates) {
  if (historySize_ < kHistoryCapacity) {
    history_[(historyStart_ + historySize_) % kHistoryCapacity] = coordinates;
    ++historySize_;
    return;
  }
  // Full: the new entry takes the place of the oldest.
  history_[historyStart_] = coordinates;
  historyStart_ = (historyStart_ + 1) % kHistoryCapacity;
}

void FixationAverageFilter::ClearHistory() {
  historyStart_ = 0;
  historySize_ = 0;
}

const GazeCoordinates& FixationAverageFilter::HistoryEntry(std::size_t indexFromOldest) const {
  return history_[(historyStart_ + indexFromOldest) % kHistoryCapacity];
}

GazeSampleStruct FixationAverageFilter::Apply(GazeSampleStruct sample) {
  const GazeCoordinates coordinates = GetGazeCoordinates(sample);
  if (active() && CarriesValues(sample)) AddToHistory(coordinates);

  if (!HasValidGaze(sample)) return sample;

  // Every coordinate takes part in the jump test, whichever eye is valid.
  for (int i = 0; i < GazeCoordinates::kCount; ++i) {
    if (std::fabs(coordinates.values[i] - runningAverages_.values[i]) > kJumpThreshold) {
      ClearHistory();
      break;
    }
  }

  GazeCoordinates published = coordinates;
  for (int i = 0; i < GazeCoordinates::kCount; ++i) {
    double sum = 0.0;
    int count = 0;
    for (std::size_t entry = 0; entry < historySize_; ++entry) {
      const double value = HistoryEntry(entry).values[i];
      if (value > 0) {
        sum += value;
        ++count;
      }
    }
    if (count > 0) published.values[i] = sum / count;
    runningAverages_.values[i] = published.values[i];
  }
  SetGazeCoordinates(sample, published);
  return sample;
}

}  // namespace tiravo
