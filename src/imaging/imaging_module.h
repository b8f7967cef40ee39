// The imaging module's state, owned by the library object (core/library.h) and
// reached with Module<ImagingModule>() (state/module.h).
#pragma once

#include <atomic>

#include "imaging/accuracy_monitor_state.h"
#include "imaging/caller_pictures.h"
#include "imaging/eye_image_stream_state.h"
#include "imaging/scene_video_stream_state.h"
#include "imaging/tracking_monitor_state.h"
#include "platform/thread.h"
#include "state/module.h"

namespace tiravo {

struct ImagingModule {
  // Registers the threads below (state/thread_registry.h).
  ImagingModule();

  // The picture buffers handed to callers and not freed yet; first, so that
  // it outlives every picture that hands buffers out.
  HandedOutPictures callerPictures;
  // The accuracy picture of the last validation and its monitor window.
  AccuracyMonitorState accuracyMonitor;
  // The tracking monitor's picture, its inputs and its window.
  TrackingMonitorState trackingMonitor;
  // The eye image stream: the picture being assembled, the newest decoded
  // one and the monitor window.
  EyeImageStreamState eyeImages;
  // Whether the H.264 decoder's input dump has been started (its file
  // truncated) in this library's life.
  std::atomic<bool> h264DumpStarted{false};
  // The scene video stream: the frame being assembled, the decoder, the
  // newest decoded frame and the monitor window.
  SceneVideoStreamState sceneVideo;

  // The monitor windows' threads, started by their show functions.
  platform::WorkerThread accuracyMonitorThread;
  platform::WorkerThread trackingMonitorThread;
  platform::WorkerThread eyeImageMonitorThread;
  platform::WorkerThread sceneVideoMonitorThread;
  // The threads that draw each stream's pictures and hand them to the
  // caller's function, started by every successful connect.
  platform::WorkerThread trackingMonitorDrawingThread;
  platform::WorkerThread trackingMonitorCallbackThread;
  platform::WorkerThread eyeImageDrawingThread;
  platform::WorkerThread eyeImageCallbackThread;
  platform::WorkerThread sceneVideoDrawingThread;
  platform::WorkerThread sceneVideoCallbackThread;
};

}  // namespace tiravo
