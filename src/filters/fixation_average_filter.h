// The second stage of the gaze filter chain: steadies the gaze during a
// fixation. While each gaze coordinate stays within the jump threshold of its
// running average, the filter publishes the mean of the valid values of the
// recent samples; a jump of any coordinate (a saccade) forgets the history,
// so the gaze follows the new position at once.
#pragma once

#include <array>
#include <cstddef>

#include "filters/filter.h"

namespace tiravo {

class FixationAverageFilter final : public Filter {
 public:
  // A coordinate farther than this from its running average ends the
  // fixation (screen pixels, strictly greater).
  static constexpr int kJumpThreshold = 40;
  static constexpr int kHistoryLength = 60;
  static constexpr int kExtraLength = 0;
  static constexpr std::size_t kHistoryCapacity = kHistoryLength + kExtraLength;

  GazeSampleStruct Apply(GazeSampleStruct sample) override;

  // How many samples the history holds now.
  std::size_t historySize() const { return historySize_; }

 private:
  void AddToHistory(const GazeCoordinates& coordinates);
  void ClearHistory();
  const GazeCoordinates& HistoryEntry(std::size_t indexFromOldest) const;

  // A fixed ring, oldest first from historyStart_: the sample path must not
  // allocate. Only the gaze coordinates of a sample are ever read back.
  std::array<GazeCoordinates, kHistoryCapacity> history_{};
  std::size_t historyStart_ = 0;
  std::size_t historySize_ = 0;
  // The gaze coordinates last published (or taken as reference) per coordinate.
  GazeCoordinates runningAverages_{};
};

}  // namespace tiravo
