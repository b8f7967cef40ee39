/*
 * Enters the module's ten worker threads in the thread registry when the module is constructed.
 * The four monitor window threads are entered without a procedure, as StartMonitorThread receives
 * theirs at the start; the six drawing and callback threads bring a rank, a name and a body with
 * them.
 */
#include "imaging/imaging_module.h"

#include "imaging/eye_image_stream.h"
#include "imaging/scene_video_stream.h"
#include "imaging/tracking_monitor.h"
#include "state/thread_registry.h"

namespace tiravo {

ImagingModule::ImagingModule() {
  ThreadRegistry& threads = Threads();
  // The monitor windows' threads are started by their show functions.
  threads.Register(accuracyMonitorThread, "AccuracyMonitor", 30);
  threads.Register(trackingMonitorThread, "TrackingMonitor", 60);
  threads.Register(eyeImageMonitorThread, "EyeImageMonitor", 200);
  threads.Register(sceneVideoMonitorThread, "SceneVideoMonitor", 210);

  // The rank is independent of the number before it: SceneVideoDrawing has 70 and rank 120,
  // TrackingMonitorDrawing 140 and rank 40. Sorting by one does not give the order of the other.
  threads.Register(sceneVideoDrawingThread, "SceneVideoDrawing", 70,
                   {.rank = 120, .name = "SceneVideoDrawing", .body = SceneVideoDrawingThread});
  threads.Register(eyeImageCallbackThread, "EyeImageCallback", 100,
                   {.rank = 110, .name = "EyeImageCallback", .body = EyeImageCallbackThread});
  threads.Register(eyeImageDrawingThread, "EyeImageDrawing", 110,
                   {.rank = 100, .name = "EyeImageDrawing", .body = EyeImageDrawingThread});
  threads.Register(sceneVideoCallbackThread, "SceneVideoCallback", 120,
                   {.rank = 130, .name = "SceneVideoCallback", .body = SceneVideoCallbackThread});
  threads.Register(
      trackingMonitorCallbackThread, "TrackingMonitorCallback", 130,
      {.rank = 50, .name = "TrackingMonitorCallback", .body = TrackingMonitorCallbackThread});
  threads.Register(
      trackingMonitorDrawingThread, "TrackingMonitorDrawing", 140,
      {.rank = 40, .name = "TrackingMonitorDrawing", .body = TrackingMonitorDrawingThread});
}

}  // namespace tiravo
