#include "filters/filter_chain.h"

#include <atomic>

namespace tiravo {

namespace {
std::atomic<bool> filterEnabled{false};
}  // namespace

bool IsFilterEnabled() { return filterEnabled.load(std::memory_order_relaxed); }

void ApplyFilterChain(GazeSampleStruct& /*sample*/) {}

}  // namespace tiravo
