// Live data quality: the quality window (quality_window.h) fed with every
// published sample, its settings (window length, viewing geometry), and the
// figures of tr_GetDataQuality made from its sums.
#pragma once

#include <mutex>
#include <optional>

#include "TiravoAPI.h"
#include "gaze/quality_window.h"

namespace tiravo {

inline constexpr int kDefaultQualityWindowMs = 1000;
inline constexpr int kMinimumQualityWindowMs = 100;
inline constexpr int kMaximumQualityWindowMs = 60000;

// Receive thread: a sample was published.
void NoteSampleForQuality(const GazeSampleStruct& sample);
// At the start of a connection, before its first datagram.
void ResetDataQuality();

// The caller's sizes in millimetres (tr_SetViewingGeometry); all 0 while
// none is set.
struct PhysicalSize {
  double widthMm = 0.0;
  double heightMm = 0.0;
  double distanceMm = 0.0;
};

struct ViewingGeometrySetting {
  std::mutex lock;
  PhysicalSize size;  // guarded by lock

  // The sizes as set now.
  PhysicalSize Load() {
    std::lock_guard guard(lock);
    return size;
  }
};

// How degrees of visual angle follow from pixels: millimetres per pixel on
// each axis and the viewing distance.
struct ViewingGeometry {
  double millimetresPerPixelX = 0.0;
  double millimetresPerPixelY = 0.0;
  double distanceMm = 0.0;
};

// The figures of the sums; `geometry` null gives -1.0 for the degrees.
// `accuracy` is the last validation's (all -1.0 when there is none).
DataQualityStruct DataQualityFrom(const QualitySums& sums, int windowMilliseconds,
                                  const ViewingGeometry* geometry,
                                  const AccuracyResultStruct& accuracy);

}  // namespace tiravo
