/*
 * Passes the switch and the samples on to the one FiltersModule; ApplyFilterChain does not look at
 * the switch, so its caller tests IsFilterEnabled first.
 */
#include "filters/filter_chain.h"

#include <atomic>

#include "filters/filters_module.h"

namespace tiravo {

bool IsFilterEnabled() {
  return Module<FiltersModule>().filterEnabled.load(std::memory_order_acquire);
}

void SetFilterEnabled(bool enabled) {
  Module<FiltersModule>().filterEnabled.store(enabled, std::memory_order_release);
}

void ApplyFilterChain(GazeSampleStruct& sample) {
  sample = Module<FiltersModule>().filterChain.Apply(sample);
}

}  // namespace tiravo
