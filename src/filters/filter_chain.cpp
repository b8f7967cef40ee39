#include "filters/filter_chain.h"

#include <atomic>

namespace tiravo {

namespace {

std::atomic<bool> filterEnabled{false};

// Created with the library's other state when the library is loaded.
FilterChain libraryFilterChain;

}  // namespace

bool IsFilterEnabled() { return filterEnabled.load(std::memory_order_acquire); }

void SetFilterEnabled(bool enabled) { filterEnabled.store(enabled, std::memory_order_release); }

void ApplyFilterChain(GazeSampleStruct& sample) { sample = libraryFilterChain.Apply(sample); }

}  // namespace tiravo
