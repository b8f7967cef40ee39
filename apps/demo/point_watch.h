// Follows the points of a calibration or validation as the library reports
// them through its calibration callback, prints each one as it is done, and
// lets the run wait for the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "TiravoAPI.h"

namespace tiravo::demo {

class PointWatch {
 public:
  // `done` is the word printed for a finished point ("accepted", "measured").
  explicit PointWatch(std::string done);

  // From the library's callback thread: a point became current, or
  // (-1, -1, -1) ended the sequence, which finishes the current point.
  void OnPoint(const CalibPointStruct& point);
  // Ends the wait without finishing the current point: the run was
  // interrupted. Later points and ends are ignored.
  void Interrupt();
  // Waits at most `limit` for the end (or the interrupt); true when it came.
  bool WaitForEnd(std::chrono::milliseconds limit);
  // The points in the order they were shown.
  std::vector<CalibPointStruct> Points() const;

 private:
  void FinishCurrent();

  const std::string done_;
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::vector<CalibPointStruct> points_;
  bool current_ = false;
  bool end_ = false;
};

// Installs the library's calibration callback for the watch while this
// lives; removing it means no callback runs once the destructor returns.
class PointWatchCallback {
 public:
  explicit PointWatchCallback(PointWatch& watch);
  ~PointWatchCallback();
  PointWatchCallback(const PointWatchCallback&) = delete;
  PointWatchCallback& operator=(const PointWatchCallback&) = delete;
};

}  // namespace tiravo::demo
