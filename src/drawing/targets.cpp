/*
 * Draws calibration targets from the set-up's shape, size and brightness values. DrawTargetPicture
 * clears the whole buffer and draws one target, while MoveTargetInPicture repaints only the old
 * target's bounds before drawing the new one. Both go through DrawTarget, so BoundsOfTarget must
 * be kept in step with any shape that grows there.
 */
#include "drawing/targets.h"

#include <cstring>

#include "drawing/ellipse.h"

namespace tiravo {

namespace {

constexpr size_t kTargetFileNameChars = 79;

enum TargetShape { kImage = 0, kDiscWithHole = 1, kDiscWithRedCentre = 2, kCross = 3 };

// A disc filling the box of half-size `half` around (x, y).
void FillDisc(PixelBuffer& buffer, int64_t x, int64_t y, int64_t half, Colour colour) {
  FillEllipse(buffer, x - half, y - half, x + half, y + half, colour);
}

// The target alone at (x, y), over whatever the buffer holds.
void DrawTarget(PixelBuffer& buffer, const CalibrationSetupStruct& setup, int x, int y,
                const TargetImage* image) {
  const Colour background = Grey(setup.backgroundBrightness);
  const Colour foreground = Grey(setup.foregroundBrightness);
  const int64_t size = setup.targetSize;
  switch (setup.targetShape) {
    case kImage:
      if (image) DrawTargetImage(buffer, *image, x - size / 2, y - size / 2, size);
      break;
    case kDiscWithHole:
      FillDisc(buffer, x, y, size / 2, foreground);
      // Drawn second, over the disc: size 60 gives a disc of half-size 30 and a hole of half-size
      // 10.
      FillDisc(buffer, x, y, size / 6, background);
      break;
    case kCross:
      // Size 40 gives bars 40 long and 10 thick; below size 8 the eighth is 0 and nothing is
      // drawn.
      buffer.FillRect(x - size / 2, y - size / 8, x + size / 2, y + size / 8, foreground);
      buffer.FillRect(x - size / 8, y - size / 2, x + size / 8, y + size / 2, foreground);
      break;
    case kDiscWithRedCentre:
    default:
      FillDisc(buffer, x, y, size / 2, foreground);
      FillDisc(buffer, x, y, size / 6, kPureRed);
      break;
  }
}

}  // namespace

std::string TargetFileName(const CalibrationSetupStruct& setup) {
  // The length is bounded by the array, so a name that fills it without a terminator is not read
  // past its end.
  const size_t length = strnlen(setup.targetFilename, sizeof setup.targetFilename);
  return std::string(setup.targetFilename,
                     length < kTargetFileNameChars ? length : kTargetFileNameChars);
}

void DrawTargetPicture(PixelBuffer& buffer, const CalibrationSetupStruct& setup, int x, int y,
                       const TargetImage* image) {
  buffer.Fill(Grey(setup.backgroundBrightness));
  DrawTarget(buffer, setup, x, y, image);
}

std::optional<TargetBounds> BoundsOfTarget(const CalibrationSetupStruct& setup, int x, int y) {
  if (setup.targetShape == kImage) return std::nullopt;
  const int64_t size = setup.targetSize;
  // Size 40 gives a reach of 21, so the box runs from x - 21 up to but not including x + 22.
  // Negating as int64 also works for the smallest int.
  const int64_t reach = (size < 0 ? -size : size) / 2 + 1;
  return TargetBounds{x - reach, y - reach, x + reach + 1, y + reach + 1};
}

bool MoveTargetInPicture(PixelBuffer& buffer, const CalibrationSetupStruct& setup, int fromX,
                         int fromY, int x, int y) {
  const std::optional<TargetBounds> old = BoundsOfTarget(setup, fromX, fromY);
  if (!old) return false;
  // Erase before drawing: the two bounds overlap on short moves, and the other order would wipe
  // part of the new target.
  buffer.FillRect(old->left, old->top, old->right, old->bottom, Grey(setup.backgroundBrightness));
  DrawTarget(buffer, setup, x, y, nullptr);
  return true;
}

}  // namespace tiravo
