// The local recording module's state, owned by the library object
// (core/library.h) and reached with Module<LocalRecordingModule>()
// (state/module.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "local_recording/recording_session.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "state/module.h"

namespace tiravo {

// What tr_GetLocalRecordingStatus reports; the writer thread stores it,
// any thread reads it.
struct LocalRecordingFigures {
  std::atomic<bool> running{false};
  std::atomic<std::int64_t> samplesWritten{0};
  std::atomic<std::int64_t> eventsWritten{0};
  std::atomic<std::int64_t> remarksWritten{0};
  std::atomic<std::int64_t> bytesWritten{0};
  std::atomic<std::int64_t> samplesLost{0};
  std::atomic<std::int64_t> eventsLost{0};
  std::atomic<std::int64_t> remarksLost{0};
  std::atomic<int> error{1};  // RC_SUCCESS
};

struct LocalRecordingModule {
  // Registers the writer thread (state/thread_registry.h).
  LocalRecordingModule();

  // The running recording's files; the writer thread's from the start to
  // its end, which joining the thread hands back.
  std::unique_ptr<RecordingSession> session;
  // Whether the server gave the serial number at the start, for the
  // sidecars written at the end (set before the writer thread starts).
  bool serialAnswered = false;
  // Asks the writer thread to finish (tr_StopLocalRecording).
  platform::Event stopRequest{platform::ResetMode::kManual};
  LocalRecordingFigures figures;
  // Started by tr_StartLocalRecording; ends at the stop or with the
  // connection (the disconnect joins it as one of the library's threads).
  platform::WorkerThread writerThread;
};

}  // namespace tiravo
