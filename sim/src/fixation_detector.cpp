/*
 * Turns a stream of gaze samples into fixation start and end events. While searching, samples
 * collect in a window that is trimmed from its oldest end; once it spans the minimum duration, its
 * figures move into running sums and an extent, and the window is emptied. From then on a sample
 * either extends those figures or ends the fixation and opens the next search. An invalid sample
 * ends a fixation and discards a candidate run.
 */
#include "fixation_detector.h"

#include <algorithm>

namespace tiravo::sim {

FixationDetector::FixationDetector(std::int64_t minDurationUs, double maxDispersion)
    : minDurationUs_(std::max<std::int64_t>(0, minDurationUs)),
      maxDispersion_(std::max(0.0, maxDispersion)) {}

FixationDetector::Extent FixationDetector::windowExtent() const {
  Extent extent{window_.front().x, window_.front().x, window_.front().y, window_.front().y};
  for (const Point& point : window_) {
    extent.minX = std::min(extent.minX, point.x);
    extent.maxX = std::max(extent.maxX, point.x);
    extent.minY = std::min(extent.minY, point.y);
    extent.maxY = std::max(extent.maxY, point.y);
  }
  return extent;
}

bool FixationDetector::startsFixation() const {
  // Measures elapsed time, not the number of samples, so with a minimum of 0 a single point is
  // enough.
  return window_.back().timestampUs - window_.front().timestampUs >= minDurationUs_;
}

FixationEvent FixationDetector::endEvent() const {
  return {FixationEvent::Kind::End, fixationStartUs_, fixationLastUs_, sumX_ / count_,
          sumY_ / count_};
}

// Adds a point to the candidate run: drops its oldest points until the run
// is compact again, and starts a fixation once it is long enough.
void FixationDetector::searchWith(const Point& point, std::vector<FixationEvent>& events) {
  window_.push_back(point);
  // The size test keeps the newest point, so the window is never empty for windowExtent or
  // startsFixation.
  while (window_.size() > 1 && windowExtent().dispersion() > maxDispersion_) {
    window_.pop_front();
  }
  if (!startsFixation()) return;
  inFixation_ = true;
  fixationExtent_ = windowExtent();
  fixationStartUs_ = window_.front().timestampUs;
  fixationLastUs_ = window_.back().timestampUs;
  sumX_ = 0.0;
  sumY_ = 0.0;
  for (const Point& member : window_) {
    sumX_ += member.x;
    sumY_ += member.y;
  }
  count_ = static_cast<double>(window_.size());
  window_.clear();
  events.push_back(
      {FixationEvent::Kind::Start, fixationStartUs_, 0, sumX_ / count_, sumY_ / count_});
}

std::vector<FixationEvent> FixationDetector::addSample(std::int64_t timestampUs, bool valid,
                                                       double x, double y) {
  std::vector<FixationEvent> events;
  if (!valid) {
    if (inFixation_) events.push_back(endEvent());
    inFixation_ = false;
    window_.clear();
    return events;
  }
  const Point point{timestampUs, x, y};
  if (!inFixation_) {
    searchWith(point, events);
    return events;
  }
  // The sample is tried on a copy and committed only if it fits, so the end event's time and
  // centroid leave out the sample that broke the run.
  Extent grown = fixationExtent_;
  grown.minX = std::min(grown.minX, x);
  grown.maxX = std::max(grown.maxX, x);
  grown.minY = std::min(grown.minY, y);
  grown.maxY = std::max(grown.maxY, y);
  if (grown.dispersion() <= maxDispersion_) {
    fixationExtent_ = grown;
    fixationLastUs_ = timestampUs;
    sumX_ += x;
    sumY_ += y;
    count_ += 1.0;
    return events;
  }
  events.push_back(endEvent());
  inFixation_ = false;
  // The breaking sample is the first of the next candidate run; with a minimum duration of 0 it
  // starts a fixation in this same call.
  searchWith(point, events);
  return events;
}

}  // namespace tiravo::sim
