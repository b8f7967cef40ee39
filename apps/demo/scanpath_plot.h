// The scanpath plot of a recording: its fixations as circles sized by their
// duration, joined by lines in the order they happened, over the
// calibration area drawn to scale, with a scale bar and a key of the circle
// sizes below it.
#pragma once

#include <vector>

#include "drawing/pixel_buffer.h"

namespace tiravo::demo {

struct ScanpathFixation {
  double x = 0.0;  // screen pixels of the calibration area
  double y = 0.0;
  double durationMs = 0.0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// A rectangle of the calibration area, screen pixels.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ScanpathPlot {
  PixelBuffer picture;
  // A screen position (x, y) is the plot's pixel (left + x / divisor, top + y / divisor).
  int divisor = 1;
  int left = 0;
  int top = 0;
};

inline constexpr Colour kScanpathPaper{255, 255, 255};
inline constexpr Colour kScanpathArea{48, 52, 60};

// The circle radius in plot pixels of a fixation lasting `durationMs`.
int FixationRadius(double durationMs);

// Draws the plot of an area `areaWidth` x `areaHeight` screen pixels (at
// least 1 each), its calibration points as small crosses and the AOI as an
// outline.
ScanpathPlot DrawScanpath(const std::vector<ScanpathFixation>& fixations, int areaWidth,
                          int areaHeight, const std::vector<ScreenPoint>& calibrationPoints,
                          const ScreenRect& aoi);

}  // namespace tiravo::demo
