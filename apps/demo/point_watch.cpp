#include "point_watch.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace tiravo::demo {
namespace {

// The callback gets no user pointer, so it finds the watch here.
std::atomic<PointWatch*> activeWatch{nullptr};

void TR_API OnCalibrationPoint(CalibPointStruct point) {
  if (PointWatch* watch = activeWatch.load()) watch->OnPoint(point);
}

}  // namespace

PointWatch::PointWatch(std::string done) : done_(std::move(done)) {}

void PointWatch::FinishCurrent() {
  if (!current_) return;
  const CalibPointStruct& point = points_.back();
  std::printf("  point %d at (%d, %d) %s\n", point.number, point.positionX, point.positionY,
              done_.c_str());
  std::fflush(stdout);
  current_ = false;
}

void PointWatch::OnPoint(const CalibPointStruct& point) {
  const std::lock_guard lock(mutex_);
  if (end_) return;
  if (point.number < 0) {
    // An end before any point is what a point thread reports when it starts.
    if (points_.empty()) return;
    FinishCurrent();
    end_ = true;
    ended_.notify_all();
    return;
  }
  // The same point again is no new one.
  if (current_ && points_.back().number == point.number) return;
  // The callback gets only the newest point: points that came and went
  // between two calls are done too, their positions unknown here.
  const int skippedFrom = points_.empty() ? 1 : points_.back().number + 1;
  FinishCurrent();
  for (int number = skippedFrom; number < point.number; ++number) {
    std::printf("  point %d %s\n", number, done_.c_str());
  }
  points_.push_back(point);
  current_ = true;
}

void PointWatch::Interrupt() {
  const std::lock_guard lock(mutex_);
  end_ = true;
  ended_.notify_all();
}

bool PointWatch::WaitForEnd(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, limit, [this] { return end_; });
}

std::vector<CalibPointStruct> PointWatch::Points() const {
  const std::lock_guard lock(mutex_);
  return points_;
}

PointWatchCallback::PointWatchCallback(PointWatch& watch) {
  activeWatch = &watch;
  tr_SetCalibrationCallback(OnCalibrationPoint);
}

PointWatchCallback::~PointWatchCallback() {
  tr_SetCalibrationCallback(nullptr);
  activeWatch = nullptr;
}

}  // namespace tiravo::demo
