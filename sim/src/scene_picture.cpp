// The synthetic scene of the scene camera: a tiled, textured room that pans
// slowly, a disc that moves across it, and the frame number in large digits
// at the top left, so that every frame differs from the one before it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tiravo/sim/scene_camera.h"

namespace tiravo::sim {
namespace {

// 5 x 7 digits, one row a byte, the leftmost column in bit 4.
constexpr std::array<std::array<std::uint8_t, 7>, 10> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
}};
// Shorter numbers get leading zeros, and only the last six digits show: 1234567 appears as 234567.
constexpr int kCounterDigits = 6;

// A fixed grain of the room's surfaces, from the position alone.
int Grain(int x, int y) {
  // Unsigned arithmetic wraps on overflow by definition, which the hash relies on; signed products
  // of this size would be undefined.
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // The low five bits are 0..31, so the grain lies in -16..15.
  return static_cast<int>(h & 31u) - 16;
}

// A plain cast would wrap a value outside the byte range, turning 260 into 4 instead of 255.
std::uint8_t Clamp(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

void DrawRoom(int number, int width, int height, std::vector<std::uint8_t>& pixels) {
  // Room coordinates run ahead of the picture by 3 pixels a frame, so the room slides to the left.
  const int pan = number * 3;
  const int horizon = height * 2 / 3;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const int u = x + pan;
      int blue, green, red;
      if (y < horizon) {  // wall: large panels in two tones
        // Panels are 160 x 120 pixels: u = 200, y = 130 gives 1 + 1, an even sum and so a light
        // panel.
        const bool light = ((u / 160) + (y / 120)) % 2 == 0;
        blue = light ? 170 : 120;
        green = light ? 190 : 140;
        red = light ? 200 : 150;
      } else {  // floor: a checkerboard of smaller tiles, shaded with depth
        const bool light = ((u / 64) + (y / 40)) % 2 == 0;
        // Brightness rises from 0 at the horizon towards 60 at the bottom: with a height of 480
        // the horizon is 320, and row 400 gets 80 * 60 / 160 = 30.
        const int shade = (y - horizon) * 60 / std::max(1, height - horizon);
        blue = (light ? 60 : 30) + shade;
        green = (light ? 90 : 50) + shade;
        red = (light ? 130 : 80) + shade;
      }
      // The grain is looked up at u, not x, so it travels with the surfaces instead of standing
      // still while they pan.
      const int grain = Grain(u, y);
      row[3 * x] = Clamp(blue + grain);
      row[3 * x + 1] = Clamp(green + grain);
      row[3 * x + 2] = Clamp(red + grain);
    }
  }
}

void DrawDisc(int number, int rate, int width, int height, std::vector<std::uint8_t>& pixels) {
  // Time comes from the frame number and rate, not from a clock, so a given frame looks the same
  // on each run. At 25 frames a second, frame 50 is t = 2.
  const double t = static_cast<double>(number) / std::max(1, rate);
  const double radius = std::max(8, std::min(width, height) / 16);
  // The horizontal swing takes 5 s and the vertical one about 7.7 s, so the path closes only after
  // 100 s.
  const double cx = width * (0.5 + 0.35 * std::sin(2.0 * std::numbers::pi * 0.2 * t));
  const double cy = height * (0.5 + 0.3 * std::sin(2.0 * std::numbers::pi * 0.13 * t));
  // The bounding box is cut to the picture, since the pixel writes below have no check of their
  // own.
  const int top = std::max(0, static_cast<int>(cy - radius));
  const int bottom = std::min(height - 1, static_cast<int>(cy + radius));
  const int left = std::max(0, static_cast<int>(cx - radius));
  const int right = std::min(width - 1, static_cast<int>(cx + radius));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      if (dx * dx + dy * dy > radius * radius) continue;
      std::uint8_t* pixel = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      pixel[0] = 40;
      pixel[1] = 60;
      pixel[2] = 220;
    }
  }
}

void DrawCounter(int number, int width, int height, std::vector<std::uint8_t>& pixels) {
  // The counter grows with the picture: a width of 640 gives scale 5, margin 10 and a box of 200 x
  // 55 pixels.
  const int scale = std::max(1, width / 120);
  const int margin = scale * 2;
  const int boxWidth = std::min(width, margin * 2 + kCounterDigits * 6 * scale);
  const int boxHeight = std::min(height, margin * 2 + 7 * scale);
  for (int y = 0; y < boxHeight; ++y) {
    std::fill_n(pixels.data() + static_cast<std::size_t>(y) * width * 3, boxWidth * 3,
                std::uint8_t{16});
  }
  int value = number;
  // Digits are drawn from right to left because value % 10 yields the last one first. The number
  // must not be negative, or the remainder would index outside kDigits.
  for (int digit = kCounterDigits - 1; digit >= 0; --digit) {
    const auto& glyph = kDigits[static_cast<std::size_t>(value % 10)];
    value /= 10;
    const int originX = margin + digit * 6 * scale;
    for (int gy = 0; gy < 7; ++gy) {
      for (int gx = 0; gx < 5; ++gx) {
        if ((glyph[static_cast<std::size_t>(gy)] & (0x10 >> gx)) == 0) continue;
        for (int py = 0; py < scale; ++py) {
          const int y = margin + gy * scale + py;
          const int x = originX + gx * scale;
          // A run of pixels that would cross the box edge is dropped whole. As the box is itself
          // cut to the picture, this keeps writes inside the buffer for tiny pictures.
          if (y >= boxHeight || x + scale > boxWidth) continue;
          std::fill_n(pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3, scale * 3,
                      std::uint8_t{240});
        }
      }
    }
  }
}

}  // namespace

// Later layers overwrite earlier ones: the disc lies over the room, and the counter comes last so
// that nothing can cover it.
void DrawScene(int number, int rate, int width, int height, std::vector<std::uint8_t>& pixels) {
  // Rows are packed without padding, so 640 x 480 takes 921,600 bytes. DrawRoom writes every
  // pixel, so old content in a reused buffer does not show through.
  pixels.resize(static_cast<std::size_t>(width) * height * 3);
  if (width <= 0 || height <= 0) return;
  DrawRoom(number, width, height, pixels);
  DrawDisc(number, rate, width, height, pixels);
  DrawCounter(number, width, height, pixels);
}

}  // namespace tiravo::sim
