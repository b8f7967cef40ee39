/*
 * Holds the pixel storage and the clipped drawing primitives. SetPixel, Fill and FillRect all end
 * in FillSpan, the one place that clips columns and writes colour bytes, so a change of layout or
 * clipping belongs there. TruncateCoordinate serves callers that compute positions as real
 * numbers.
 */
#include "drawing/pixel_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tiravo {

namespace {
// Far beyond any picture, far below the int64 range.
constexpr double kCoordinateLimit = 1e12;
}  // namespace

int BytesPerPixel(PixelFormat format) { return format == PixelFormat::Bgrx32 ? 4 : 3; }

Colour Grey(int brightness) {
  // Masking wraps instead of saturating: 256 becomes 0 and -1 becomes 255.
  const auto v = static_cast<uint8_t>(brightness & 0xFF);
  return Colour{v, v, v};
}

PixelBuffer::PixelBuffer(int width, int height, PixelFormat format) : format_(format) {
  if (width < 1 || height < 1) return;
  const int64_t stride = int64_t{width} * BytesPerPixel(format);
  // Returning before the members are set leaves width and height at 0, so later reads give black
  // and writes do nothing.
  if (stride * height > kMaxPictureBytes) return;
  width_ = width;
  height_ = height;
  stride_ = static_cast<int>(stride);
  bytes_.assign(static_cast<size_t>(stride * height), 0);
}

// Does no range check: the caller must have clipped x and y, as FillSpan does.
uint8_t* PixelBuffer::PixelPointer(int64_t x, int64_t y) {
  return bytes_.data() + y * stride_ + x * BytesPerPixel(format_);
}

void PixelBuffer::SetPixel(int64_t x, int64_t y, Colour colour) {
  // Checking first also keeps x + 1 from overflowing for an extreme x.
  if (Contains(x, y)) FillSpan(y, x, x + 1, colour);
}

Colour PixelBuffer::PixelAt(int64_t x, int64_t y) const {
  if (!Contains(x, y)) return Colour{};
  const uint8_t* p = bytes_.data() + y * stride_ + x * BytesPerPixel(format_);
  return Colour{p[2], p[1], p[0]};
}

void PixelBuffer::Fill(Colour colour) { FillRect(0, 0, width_, height_, colour); }

void PixelBuffer::FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom,
                           Colour colour) {
  const int64_t y0 = std::max<int64_t>(top, 0);
  const int64_t y1 = std::min<int64_t>(bottom, height_);
  for (int64_t y = y0; y < y1; ++y) FillSpan(y, left, right, colour);
}

void PixelBuffer::FillSpan(int64_t y, int64_t left, int64_t right, Colour colour) {
  if (y < 0 || y >= height_) return;
  const int64_t x0 = std::max<int64_t>(left, 0);
  const int64_t x1 = std::min<int64_t>(right, width_);
  // Stops empty, reversed and off-screen spans before a pointer is formed from their coordinates.
  if (x0 >= x1) return;
  uint8_t* p = PixelPointer(x0, y);
  if (format_ == PixelFormat::Bgrx32) {
    // One 4-byte store per pixel (which the compiler widens further), not
    // four byte stores.
    const uint8_t pixel[4] = {colour.blue, colour.green, colour.red, 255};
    for (int64_t x = x0; x < x1; ++x, p += 4) std::memcpy(p, pixel, sizeof pixel);
  } else {
    for (int64_t x = x0; x < x1; ++x, p += 3) {
      p[0] = colour.blue;
      p[1] = colour.green;
      p[2] = colour.red;
    }
  }
}

int64_t TruncateCoordinate(double value) {
  // NaN would pass through the clamp, and converting it to an integer is undefined; infinities are
  // held at the limit.
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

}  // namespace tiravo
