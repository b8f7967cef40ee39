// The picture an image window shows: a picture handed to the window,
// converted to the 32-bit layout windows are drawn in, with the gaze point
// of an overlay sample marked as a blue disc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TiravoAPI.h"
#include "drawing/pixel_buffer.h"

namespace tiravo {

// Pixel layouts of pictures handed to an image window.
enum ImageSourceMode { kSource32Bit = 0, kSource24Bit = 1, kSourceGrey = 2 };

// Converts width x height pixels in the source mode (any mode but 0 and 2
// is 24-bit blue, green, red) into a Bgrx32 buffer: 32-bit pixels are
// copied unchanged, 24-bit ones get 255 as their fourth byte, grey levels
// become blue = green = red. Empty when the size is not positive or
// `byteCount` holds fewer bytes than the picture needs.
PixelBuffer DisplayPicture(const uint8_t* pixels, size_t byteCount, int width, int height,
                           int sourceMode);

// When the overlay's left-eye gaze point (x, y) is positive on both axes,
// fills a blue disc of radius 15 in the box (x - 15, y - 15)..(x + 15,
// y + 15), each edge truncated toward zero, right and bottom exclusive.
void DrawGazeDisc(PixelBuffer& picture, const GazeSampleStruct& overlay);

}  // namespace tiravo
