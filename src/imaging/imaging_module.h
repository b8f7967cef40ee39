// The imaging module's state, owned by the library object (core/library.h) and
// reached with Module<ImagingModule>() (state/module.h).
#pragma once

#include "imaging/accuracy_monitor_state.h"
#include "imaging/caller_pictures.h"
#include "imaging/tracking_monitor_state.h"
#include "state/module.h"

namespace tiravo {

struct ImagingModule {
  // The picture buffers handed to callers and not freed yet; first, so that
  // it outlives every picture that hands buffers out.
  HandedOutPictures callerPictures;
  // The accuracy picture of the last validation and its monitor window.
  AccuracyMonitorState accuracyMonitor;
  // The tracking monitor's picture, its inputs and its window.
  TrackingMonitorState trackingMonitor;
};

}  // namespace tiravo
