/*
 * Sets up the gaze module by registering its five worker threads with the thread registry. Four of
 * them are given a rank and a body to run; the data collector is registered without either.
 */
#include "gaze/gaze_module.h"

#include "gaze/callback_threads.h"
#include "gaze/head_box_limits.h"
#include "state/thread_registry.h"

namespace tiravo {

GazeModule::GazeModule() {
  ThreadRegistry& threads = Threads();
  // The receive loop is started by the connect itself, before its first
  // question to the server.
  threads.Register(dataCollectorThread, "DataCollector", 20);
  // The ranks do not follow the numbers: EventCallback has the highest number, 90, but the lowest
  // rank, 60.
  threads.Register(calibrationCallbackThread, "CalibrationCallback", 40,
                   {.rank = 80, .name = "CalibrationCallback", .body = CalibrationCallbackThread});
  threads.Register(validationCallbackThread, "ValidationCallback", 50,
                   {.rank = 90, .name = "ValidationCallback", .body = ValidationCallbackThread});
  threads.Register(sampleCallbackThread, "SampleCallback", 80,
                   {.rank = 70, .name = "SampleCallback", .body = SampleCallbackThread});
  threads.Register(eventCallbackThread, "EventCallback", 90,
                   {.rank = 60, .name = "EventCallback", .body = EventCallbackThread});
}

HeadBoxLimits& HeadBox() { return Module<GazeModule>().headBox; }

}  // namespace tiravo
