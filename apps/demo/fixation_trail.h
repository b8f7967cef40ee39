// The fixations of the recording, in order, for the scanpath plot: read from
// the library's event queue (which keeps every event, unlike the callback).
#pragma once

#include <vector>

#include "TiravoAPI.h"
#include "scanpath_plot.h"

namespace tiravo::demo {

class FixationTrail {
 public:
  // Drops what the queue holds from before the recording.
  void Drain();
  // Takes the queued events; keeps the fixations that ended.
  void Collect();
  // The left eye's fixations, or the right eye's where only it was tracked.
  std::vector<ScanpathFixation> Fixations() const;
  // How many Fixations() gives: the one count of the status line, the
  // summary and the scanpath plot.
  std::size_t Count() const { return left_.empty() ? right_.size() : left_.size(); }

  // Keeps `event` when it is the end of a fixation.
  void Add(const GazeEventStruct& event);

 private:
  std::vector<ScanpathFixation> left_;
  std::vector<ScanpathFixation> right_;
};

}  // namespace tiravo::demo
