// Pixel buffers that the library's windows and pictures are drawn into.
// Rows run top to bottom with no padding between them (stride = width x
// bytes per pixel); pixels run left to right. Two layouts:
// - Bgr24: three bytes per pixel, blue, green, red: the layout of every
//   picture handed to callers (the accuracy picture among them);
// - Bgrx32: four bytes per pixel, blue, green, red and an unused byte that
//   is written as 255: the layout that target windows and image windows are
//   drawn in, which an X11 TrueColor visual of depth 24 takes as it stands.
// Every write is clipped to the buffer, whatever coordinates it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiravo {

enum class PixelFormat { Bgr24, Bgrx32 };

int BytesPerPixel(PixelFormat format);

struct Colour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Colour&) const = default;
};

// The grey of a brightness value: red = green = blue = its low 8 bits.
Colour Grey(int brightness);
inline constexpr Colour kPureRed{255, 0, 0};
inline constexpr Colour kPureBlue{0, 0, 255};

// The largest picture a buffer holds: its byte count must fit the int32
// size field of the pictures handed to callers.
inline constexpr int64_t kMaxPictureBytes = INT32_MAX;

class PixelBuffer {
 public:
  // An empty buffer (0 x 0).
  PixelBuffer() = default;
  // width x height pixels, all zero; empty when either is below 1 or the
  // byte count would pass kMaxPictureBytes.
  PixelBuffer(int width, int height, PixelFormat format);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  PixelFormat Format() const { return format_; }
  bool Empty() const { return bytes_.empty(); }
  size_t ByteSize() const { return bytes_.size(); }
  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }

  bool Contains(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  // Writes one pixel; nothing outside the buffer.
  void SetPixel(int64_t x, int64_t y, Colour colour);
  // The pixel's colour; black outside the buffer.
  Colour PixelAt(int64_t x, int64_t y) const;
  void Fill(Colour colour);
  // Fills the rectangle from (left, top) up to but not including (right,
  // bottom), clipped to the buffer; nothing when it is empty.
  void FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, Colour colour);
  // Fills columns [left, right) of one row, clipped.
  void FillSpan(int64_t y, int64_t left, int64_t right, Colour colour);

 private:
  uint8_t* PixelPointer(int64_t x, int64_t y);

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  PixelFormat format_ = PixelFormat::Bgr24;
  std::vector<uint8_t> bytes_;
};

// A picture coordinate from a real value, truncated toward zero and held
// inside a range that later sums of coordinates cannot overflow; NaN gives 0.
int64_t TruncateCoordinate(double value);

}  // namespace tiravo
