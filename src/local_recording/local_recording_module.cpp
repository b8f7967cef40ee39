#include "local_recording/local_recording_module.h"

#include "state/thread_registry.h"

namespace tiravo {

LocalRecordingModule::LocalRecordingModule() {
  // Right after the receive loop, so that every record it pushed is in the
  // tap when the writer takes the last of them.
  Threads().Register(writerThread, "LocalRecordingWriter", 25);
}

}  // namespace tiravo
