// The scene video stream's state (scene_video_stream.h), a member of the
// imaging module.
#pragma once

#include "imaging/announced_picture.h"
#include "imaging/image_drawing_window.h"
#include "imaging/newest_picture.h"
#include "imaging/scene_video_decoding.h"
#include "platform/sync.h"

namespace tiravo {

// Everything of the stream is guarded by `lock` (the scene video lock) but
// the events and the window, which have their own.
struct SceneVideoStreamState {
  // Ties the assembly to the receive loop's scene video packet size and the
  // decoder to the library's logger.
  SceneVideoStreamState();

  platform::CriticalSection lock;
  // The frame being assembled, with the size its header announced.
  AnnouncedPicture announced;

  // The newest decoded frame; the callback thread hands each out once.
  NewestPicture picture;
  // Lives as long as the library: the parameter sets go in front of the
  // first unit it is given only. Its lines go to the library's logger, the
  // debug lines while the decoder's category is on.
  SceneVideoDecoder decoder;

  // Auto-reset: a frame is complete (wakes the drawing thread); a new frame
  // was decoded (wakes the callback thread).
  platform::Event drawEvent{platform::ResetMode::kAuto};
  platform::Event readyEvent{platform::ResetMode::kAuto};

  // The scene video monitor window.
  ImageDrawingWindow window;
};

}  // namespace tiravo
