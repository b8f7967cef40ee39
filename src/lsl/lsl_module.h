// The LSL outlet's state (lsl/lsl_outlet.h): the loaded liblsl, the running
// outlet's streams and figures, and its thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "lsl/lsl_functions.h"
#include "platform/thread.h"
#include "state/module.h"

namespace tiravo {

// Figures of the outlet since its start, read by tr_GetLslOutletStatus.
struct LslOutletCounts {
  std::atomic<bool> running{false};
  std::atomic<std::int64_t> samplesSent{0};
  std::atomic<std::int64_t> markersSent{0};
  std::atomic<std::int64_t> samplesLost{0};
  std::atomic<std::int64_t> markersLost{0};
  // The steady clock's offset to LSL's clock measured at the start.
  std::atomic<double> steadyToLslMicroseconds{0.0};
};

struct LslModule {
  LslModule();

  // Serialises the outlet's start and stop; held while they run.
  std::mutex controlLock;
  LslLibrary library;  // guarded by controlLock
  // The streams of the running outlet (liblsl handles), made by the start
  // and destroyed by the outlet thread when it ends.
  void* gazeOutlet = nullptr;
  void* markerOutlet = nullptr;
  // The streams' IPv4 data ports (0: none known), whose connections the
  // end shuts down (lsl/lsl_outlet.cpp, EndStreams).
  std::uint16_t gazePort = 0;
  std::uint16_t markerPort = 0;
  // Asks the outlet thread to end (tr_StopLslOutlet).
  std::atomic<bool> stopRequested{false};
  // The connection the outlet serves: it ends when this count moves.
  std::uint64_t connectionGeneration = 0;
  LslOutletCounts counts;
  platform::WorkerThread outletThread;
};

}  // namespace tiravo
