// The picture of a target window: the background grey of the calibration
// set-up over the whole window and one target at (x, y), in window pixels.
// Shapes (s = targetSize, integer halves and thirds truncated toward zero):
// 0  the set-up's image file, s wide, its top-left corner at (x - s/2,
//    y - s/2), as tall as its aspect gives; background only when it cannot
//    be loaded;
// 1  a disc in the foreground grey with a hole in the background grey;
// 2  (and every value not listed) a disc in the foreground grey with a red
//    centre;
// 3  a cross of two bars s long and 2 x (s/8) thick in the foreground grey.
// Discs fill the box (x - s/2, y - s/2)..(x + s/2, y + s/2), their centres
// and the hole the box (x - s/6, y - s/6)..(x + s/6, y + s/6); right and
// bottom edges are exclusive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "TiravoAPI.h"
#include "drawing/pixel_buffer.h"
#include "drawing/target_image.h"

namespace tiravo {

// The image file of shape 0: the set-up's name up to its terminator, and
// never more than 79 characters.
std::string TargetFileName(const CalibrationSetupStruct& setup);

// `image` is the loaded file of shape 0 (null when it could not be loaded);
// other shapes ignore it.
void DrawTargetPicture(PixelBuffer& buffer, const CalibrationSetupStruct& setup, int x, int y,
                       const TargetImage* image);

// A rectangle of window pixels from (left, top) up to but not including
// (right, bottom), not clipped to any window.
struct TargetBounds {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
};

// The pixels a drawn target at (x, y) may cover: the shapes stay inside
// half their size on each side, and a pixel more keeps the box safe.
// None for image targets (shape 0), whose height the file decides.
std::optional<TargetBounds> BoundsOfTarget(const CalibrationSetupStruct& setup, int x, int y);

// Turns a picture that DrawTargetPicture drew with the same set-up and its
// target at (fromX, fromY) into the one it draws with the target at (x, y):
// the old target's bounds become background and the new target is drawn.
// Only pixels inside the two bounds are written. False, with nothing
// written, for image targets, whose pictures are drawn whole.
bool MoveTargetInPicture(PixelBuffer& buffer, const CalibrationSetupStruct& setup, int fromX,
                         int fromY, int x, int y);

}  // namespace tiravo
