/*
 * Fits a straight line to the lag between server time stamps and arrival times. AddSample keeps
 * only the smallest lag of the open bin, and the first sample past the bin's end pushes that
 * minimum into the ring. Fit works on what the ring hands out, never on the open bin: it fits a
 * line, drops bins that lie far above it, and fits once more to the rest.
 */
#include "gaze/clock_estimator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tiravo {
namespace {

struct Point {
  double x;  // server time relative to the reference
  double y;  // lag
};

struct Line {
  double intercept = 0.0;
  double slope = 0.0;
};

// Ordinary least squares around the means. The points must not be empty, since both means divide
// by their number.
Line FitLine(const std::vector<Point>& points) {
  double meanX = 0.0;
  double meanY = 0.0;
  for (const Point& p : points) {
    meanX += p.x;
    meanY += p.y;
  }
  const double n = static_cast<double>(points.size());
  meanX /= n;
  meanY /= n;
  double sxx = 0.0;
  double sxy = 0.0;
  for (const Point& p : points) {
    sxx += (p.x - meanX) * (p.x - meanX);
    sxy += (p.x - meanX) * (p.y - meanY);
  }
  Line line;
  // With a single point, or all at one x, there is no slope to find; 0 makes the line flat at the
  // mean lag.
  line.slope = sxx > 0.0 ? sxy / sxx : 0.0;
  line.intercept = meanY - line.slope * meanX;
  return line;
}

// Takes a copy because nth_element reorders it. The values must not be empty; for an even count
// the upper middle one is returned, 3 for {1, 2, 3, 4}.
double Median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// A bin whose every sample came late (the receive loop was held up for the
// whole bin) lies above the line; such bins are left out when they stand
// clearly above the others' spread. The floor keeps the ordinary scatter of
// a few microseconds in.
constexpr double kOutlierFloorMicroseconds = 20.0;

std::vector<Point> WithoutLateBins(const std::vector<Point>& points, const Line& line) {
  std::vector<double> residuals;
  residuals.reserve(points.size());
  for (const Point& p : points) residuals.push_back(p.y - (line.intercept + line.slope * p.x));
  const double median = Median(residuals);
  std::vector<double> deviations;
  deviations.reserve(residuals.size());
  for (double r : residuals) deviations.push_back(std::fabs(r - median));
  // 1.4826 scales a median absolute deviation to a standard deviation for normal scatter.
  // Residuals -2, -1, 0, 1, 50 have median 0 and median deviation 1, so the floor of 20 wins over
  // 4.4 and only 50 is dropped. Unusually low bins stay, as the limit is one-sided.
  const double limit =
      median + std::max(3.0 * 1.4826 * Median(deviations), kOutlierFloorMicroseconds);
  std::vector<Point> kept;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (residuals[i] <= limit) kept.push_back(points[i]);
  }
  return kept;
}

double ResidualDeviation(const std::vector<Point>& points, const Line& line) {
  if (points.size() < 3) return 0.0;
  double sum = 0.0;
  for (const Point& p : points) {
    const double r = p.y - (line.intercept + line.slope * p.x);
    sum += r * r;
  }
  // Two degrees of freedom went into slope and intercept, hence the minus 2.
  return std::sqrt(sum / static_cast<double>(points.size() - 2));
}

}  // namespace

void ClockEstimator::AddSample(std::int64_t serverMicroseconds, std::int64_t arrivalMicroseconds) {
  const BinMinimum sample{serverMicroseconds, arrivalMicroseconds - serverMicroseconds};
  // A bin starts at its first sample's server time, not on a fixed grid: one begun at 1,000,000 is
  // closed by a sample at 1,250,000 or later.
  if (binOpen_ && serverMicroseconds - binStart_ >= kBinMicroseconds) {
    finished_.Push(binMinimum_);
    binOpen_ = false;
  }
  if (!binOpen_) {
    binOpen_ = true;
    binStart_ = serverMicroseconds;
    binMinimum_ = sample;
  } else if (sample.lagMicroseconds < binMinimum_.lagMicroseconds) {
    binMinimum_ = sample;
  }
}

void ClockEstimator::Reset() {
  // Enough to discard the open bin, as the next sample overwrites its start and minimum.
  binOpen_ = false;
  finished_.Clear();
}

std::optional<ClockFit> ClockEstimator::Fit() const {
  const auto finished = finished_.Take();
  const auto& bins = finished.entries;
  const int count = finished.count;
  if (count == 0) return std::nullopt;

  ClockFit fit;
  fit.referenceServerMicroseconds =
      bins[static_cast<std::size_t>(finished.newest)].serverMicroseconds;
  // Relative to the newest bin, so that the doubles stay small and exact.
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const BinMinimum& bin = bins[static_cast<std::size_t>(i)];
    points.push_back({static_cast<double>(bin.serverMicroseconds - fit.referenceServerMicroseconds),
                      static_cast<double>(bin.lagMicroseconds)});
  }
  Line line = FitLine(points);
  if (points.size() >= 4) {
    std::vector<Point> kept = WithoutLateBins(points, line);
    // The first line stands when nothing was dropped or fewer than two bins are left.
    if (kept.size() >= 2 && kept.size() < points.size()) {
      points = std::move(kept);
      line = FitLine(points);
    }
  }
  // x is 0 at the reference, so the intercept is the lag there, even if the newest bin itself was
  // dropped.
  fit.lagMicroseconds = line.intercept;
  fit.rate = line.slope;
  fit.residualMicroseconds = ResidualDeviation(points, line);
  fit.bins = static_cast<int>(points.size());
  return fit;
}

}  // namespace tiravo
