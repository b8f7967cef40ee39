// Dispersion-based fixation detection (I-DT), run online on each frame.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace tiravo::sim {

struct FixationEvent {
  enum class Kind { Start, End };
  Kind kind = Kind::Start;
  std::int64_t startUs = 0;
  std::int64_t endUs = 0;  // 0 for a start
  double x = 0.0;          // centroid of the fixation's samples
  double y = 0.0;
};

// A fixation is a run of valid samples spanning at least the minimum
// duration whose dispersion, (max x - min x) + (max y - min y), stays within
// the maximum. Its start is reported once the run is long enough (with the
// time of its first sample), its end when the next sample breaks it or the
// eyes close (with the time of its last sample).
class FixationDetector {
 public:
  FixationDetector(std::int64_t minDurationUs, double maxDispersion);

  // Adds one frame and returns the events it completes (at most an end and a start).
  std::vector<FixationEvent> addSample(std::int64_t timestampUs, bool valid, double x, double y);

 private:
  struct Point {
    std::int64_t timestampUs;
    double x;
    double y;
  };
  struct Extent {
    double minX, maxX, minY, maxY;
    double dispersion() const { return (maxX - minX) + (maxY - minY); }
  };

  Extent windowExtent() const;
  bool startsFixation() const;
  FixationEvent endEvent() const;
  void searchWith(const Point& point, std::vector<FixationEvent>& events);

  std::int64_t minDurationUs_;
  double maxDispersion_;
  std::deque<Point> window_;  // the candidate run while searching
  // The fixation in progress, kept as running figures (it may last long).
  bool inFixation_ = false;
  Extent fixationExtent_{};
  std::int64_t fixationStartUs_ = 0;
  std::int64_t fixationLastUs_ = 0;
  double sumX_ = 0.0;
  double sumY_ = 0.0;
  double count_ = 0.0;
};

}  // namespace tiravo::sim
