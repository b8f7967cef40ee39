// The eye image stream's state (eye_image_stream.h), a member of the imaging
// module.
#pragma once

#include "imaging/announced_picture.h"
#include "imaging/image_drawing_window.h"
#include "imaging/newest_picture.h"
#include "platform/jpeg.h"
#include "platform/sync.h"

namespace tiravo {

// Everything of the stream is guarded by `lock` (the eye image lock) but the
// events and the window, which have their own.
struct EyeImageStreamState {
  // Ties the assembly to the receive loop's eye image packet size.
  EyeImageStreamState();

  platform::CriticalSection lock;
  // The picture being assembled, with the size its header announced.
  AnnouncedPicture announced;

  // The newest decoded picture; the callback thread hands each out once.
  NewestPicture picture;
  platform::JpegDecoder jpeg;

  // Auto-reset: a picture is complete (wakes the drawing thread); a new
  // picture was decoded (wakes the callback thread).
  platform::Event drawEvent{platform::ResetMode::kAuto};
  platform::Event readyEvent{platform::ResetMode::kAuto};

  // The eye image monitor window.
  ImageDrawingWindow window;
};

}  // namespace tiravo
