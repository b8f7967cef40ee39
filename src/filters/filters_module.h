// The filters module's state, owned by the library object (core/library.h) and
// reached with Module<FiltersModule>() (state/module.h).
#pragma once

#include <atomic>

#include "filters/filter_chain.h"
#include "filters/filter_configuration.h"
#include "platform/sync.h"
#include "state/module.h"

namespace tiravo {

struct FiltersModule {
  // Whether the receive thread runs the chain over new samples; off at load.
  std::atomic<bool> filterEnabled{false};
  // The one chain of the sample path; only the receive thread runs it.
  FilterChain filterChain;
  // The gaze filter and sample processing lock. It serialises the caller
  // threads that write or read the configuration; the chain on the receive
  // thread never takes it.
  platform::CriticalSection filterProcessingLock;
  // The last configuration given to tr_ConfigureFilter; guarded by
  // filterProcessingLock.
  FilterConfiguration configuration;
};

}  // namespace tiravo
