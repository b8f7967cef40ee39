// The tracking monitor's state (tracking_monitor.h), a member of the imaging
// module.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drawing/tracking_monitor_picture.h"
#include "gaze/sample_hooks.h"
#include "imaging/image_drawing_window.h"
#include "platform/sync.h"

namespace tiravo {

struct TrackingMonitorState {
  // Sets the window up for the monitor's picture size.
  TrackingMonitorState();

  // The "Tracking Monitor" window; it has its own lock.
  ImageDrawingWindow window;

  platform::CriticalSection lock;
  // The pictures (the callback's among them, valid until the next
  // delivery) and the drawing state; guarded by `lock`.
  TrackingMonitorPicture picture;

  platform::CriticalSection inputLock;
  // The newest sample's inputs; guarded by `inputLock`.
  TrackingMonitorInputs inputs;
  // The sample time of the last picture, for the receive thread to see
  // without the monitor's lock whether a sample is due for a picture.
  std::atomic<std::int64_t> lastDrawTime{0};

  // Set by a sample due for a picture; wakes the drawing thread.
  platform::Event drawEvent{platform::ResetMode::kAuto};
  // Set after each new picture; wakes the callback thread.
  platform::Event readyEvent{platform::ResetMode::kAuto};
};

}  // namespace tiravo
