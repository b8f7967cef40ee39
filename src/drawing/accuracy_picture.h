// The accuracy picture drawn at the end of every validation: the validation
// points as grey discs with red centres and the gaze measured at each of
// them as a red disc, on the background grey, in a 24-bit picture that maps
// the calibration area onto itself. Its width is the area's width plus the
// remainder of that width modulo 4; every coordinate and radius v is scaled
// by picture size / area size on its axis and truncated.
//
// The picture keeps three buffers of the same size: the one it draws in,
// the copy a window shows and the copy handed to callers. A copy keeps its
// address from one drawing to the next while the size stays the same.
// Not locked: the owner serialises drawing and reading.
#pragma once

#include <vector>

#include "TiravoAPI.h"
#include "drawing/pixel_buffer.h"

namespace tiravo {

// Gaze positions measured at one validation point, pixels of the area; -1.0
// where the server reported nothing (that eye then draws no disc).
struct AccuracyGaze {
  double leftX = -1.0;
  double leftY = -1.0;
  double rightX = -1.0;
  double rightY = -1.0;
};

struct AccuracyScene {
  int areaWidth = 0;
  int areaHeight = 0;
  int targetSize = 0;
  int foregroundBrightness = 0;
  int backgroundBrightness = 0;
  int trackedEye = 0;  // EyeModeSetting: left and both draw the left eye's gaze, right the right's
  std::vector<CalibPointStruct> points;
  std::vector<AccuracyGaze> gaze;
};

class AccuracyMonitorPicture {
 public:
  // Gives the picture the size for an area of w x h pixels, allocating the
  // buffers again when the size changes. False (and no change) when the
  // area is empty or the picture would pass kMaxPictureBytes.
  bool SetAccuracyMonitorResolution(int w, int h);
  // Fills the drawing buffer.
  void FillPicture(Colour colour);
  // Draws the scene and copies it into both copies. False (and no change)
  // when the area cannot be given a picture.
  bool DrawAccuracyMonitor(const AccuracyScene& scene);

  // -1 until the first drawing.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int ByteSize() const { return static_cast<int>(callerCopy_.ByteSize()); }
  const PixelBuffer& DrawingBuffer() const { return drawing_; }
  PixelBuffer& WindowCopy() { return windowCopy_; }
  PixelBuffer& CallerCopy() { return callerCopy_; }

 private:
  int width_ = -1;
  int height_ = -1;
  PixelBuffer drawing_;
  PixelBuffer windowCopy_;
  PixelBuffer callerCopy_;
};

}  // namespace tiravo
