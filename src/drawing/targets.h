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

}  // namespace tiravo
