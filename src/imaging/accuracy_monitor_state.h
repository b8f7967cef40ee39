// The accuracy monitor's state (accuracy_monitor.h), a member of the imaging
// module.
#pragma once

#include "drawing/accuracy_picture.h"
#include "imaging/image_drawing_window.h"
#include "platform/sync.h"

namespace tiravo {

struct AccuracyMonitorState {
  platform::CriticalSection lock;
  // The picture of the last validation; guarded by `lock`.
  AccuracyMonitorPicture picture;
  // The "Accuracy Monitor" window; it has its own lock.
  ImageDrawingWindow window;
};

}  // namespace tiravo
