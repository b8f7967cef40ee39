// The tracking monitor's picture: where the eyes sit in a LYN tracker's
// camera view, as two ellipses on a dark grey gradient, with arrows that
// tell the user which way to move when the eyes near the edge of the head
// box, sideways, up or down, or in distance. 300 x 240 pixels, 24-bit
// (blue, green, red), rows top to bottom.
//
// At most 24 pictures a second are drawn, paced by the samples' time stamps.
// Without eyes the last eyes stay for three drawings, then the empty
// gradient shows. Three picture buffers take turns (the finished picture,
// the one handed out to a caller, the one drawn into), so that neither
// finishing a picture nor handing it out copies it. Not locked: the owner
// serialises every call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "drawing/pixel_buffer.h"
#include "drawing/tracking_monitor_geometry.h"

namespace tiravo {

// Pupil centres in camera pixels (0 when the eye was not found) and the
// eyes' distances from the tracker.
struct TrackingMonitorEyes {
  double leftX = 0.0;
  double leftY = 0.0;
  double rightX = 0.0;
  double rightY = 0.0;
  double leftDistance = 0.0;
  double rightDistance = 0.0;
};

class TrackingMonitorPicture {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 240;
  static constexpr int kMaxFramesPerSecond = 24;
  // Drawings without eyes that keep the last eyes.
  static constexpr int kFramesToHold = 3;

  // The gradient ready, the finished picture black.
  TrackingMonitorPicture();

  // Pacing: whether a sample of `inputTime` (microseconds) makes a new
  // picture, that is when it comes more than 1/24 s after the sample of the
  // last picture; it then becomes the last picture's time, and the result
  // is the frame rate since that last picture. A time before the last
  // picture's (a server whose clock started again) makes a picture too.
  std::optional<std::int64_t> TakeFrame(std::int64_t inputTime);
  // The pacing rule alone: whether a sample of `inputTime` makes a picture
  // after one made from a sample of `lastDrawTime`.
  static bool IsFrameDue(std::int64_t inputTime, std::int64_t lastDrawTime);
  std::int64_t LastDrawTime() const { return lastDrawTime_; }

  // Draws the eyes (or keeps or clears the last ones) and the arrows, and
  // makes that the finished picture.
  void Draw(const TrackingMonitorEyes& eyes, const TrackingMonitorGeometry& geometry);

  const PixelBuffer& Output() const { return pictures_[output_]; }
  // The finished picture, for a caller that keeps it until the next
  // HandOutOutput: no drawing goes into it before then.
  PixelBuffer& HandOutOutput() {
    handedOut_ = output_;
    return pictures_[output_];
  }
  const PixelBuffer& Background() const { return background_; }
  // Camera pixels between the pupils of the last picture with both eyes.
  double LastEyeSpacing() const { return lastEyeSpacing_; }

 private:
  void DrawEyes(PixelBuffer& picture, double centreX, double centreY, double distance, Colour first,
                Colour second, const TrackingMonitorGeometry& geometry);
  // The buffer to draw the next picture into: neither the finished one nor
  // the one handed out.
  std::size_t DrawingBuffer() const;

  std::array<PixelBuffer, 3> pictures_{PixelBuffer{kWidth, kHeight, PixelFormat::Bgr24},
                                       PixelBuffer{kWidth, kHeight, PixelFormat::Bgr24},
                                       PixelBuffer{kWidth, kHeight, PixelFormat::Bgr24}};
  std::size_t output_ = 0;     // the finished picture
  std::size_t handedOut_ = 0;  // the picture handed out last (may be output_)
  PixelBuffer background_{kWidth, kHeight, PixelFormat::Bgr24};
  std::int64_t lastDrawTime_ = 0;
  int noEyesCount_ = 0;
  double lastEyeSpacing_ = 100.0;
};

}  // namespace tiravo
