/*
 * Turns a caller's block of ints into the stored FilterConfiguration. ConfigureFilter checks the
 * block, takes filterProcessingLock, records the kind, then lets ApplyDefaults and ReadParameters
 * write that kind's fields in turn. Fields that a kind does not write keep what an earlier call
 * left, so the record can mix values of several calls.
 */
#include "filters/filter_configuration.h"

#include <algorithm>
#include <mutex>

#include "TiravoAPI.h"
#include "filters/filter_chain.h"
#include "filters/filters_module.h"
#include "platform/sync.h"

namespace tiravo {

namespace {

bool HasParameterBlock(int kind) { return kind >= kFilterKindFour && kind <= kFilterKindOne; }

void ApplyDefaults(int kind, FilterConfiguration& values) {
  switch (kind) {
    case kFilterKindFour:
      values.valueA = 30;
      values.valueB = 0;
      values.valueC = 8.0;
      values.valueD = 100.0;
      values.fifthValue = 20.0;
      values.flag = false;
      break;
    case kFilterKindTwo:
      values.valueA = 120;
      values.valueE = 40;
      values.valueB = 0;
      break;
    case kFilterKindOne:
      values.valueL = 1;
      break;
    default:
      return;
  }
  // Reached for kinds 0 to 2 only, as the default case has already returned.
  SetFilterEnabled(false);
}

// Summed in 64 bits so that no int overflows; a negative size holds nothing.
std::int64_t BufferEntries(int a, int b) {
  return std::max<std::int64_t>(0, std::int64_t{a} + std::int64_t{b});
}

void ReadParameters(int kind, const int* parameters, FilterConfiguration& values) {
  switch (kind) {
    case kFilterKindFour:
      values.valueA = parameters[0];
      values.valueB = parameters[1];
      values.valueC = parameters[2];
      values.valueD = parameters[3];
      values.sampleBufferEntries = BufferEntries(values.valueA, values.valueB);
      break;
    case kFilterKindTwo:
      values.valueB = 0;
      values.valueA = parameters[0];
      values.valueE = parameters[1];
      values.sampleBufferEntries = BufferEntries(values.valueA, 0);
      break;
    // Leaves sampleBufferEntries alone: after a kind 0 call with A = 30 and B = 5 it stays 35.
    case kFilterKindOne:
      values.valueL = parameters[0];
      break;
    default:
      break;
  }
}

}  // namespace

int ConfigureFilter(int kind, const int* parameters) {
  const bool hasBlock = HasParameterBlock(kind);
  // Tested before kind is stored, so a refused call leaves the previous configuration whole.
  if (hasBlock && parameters == nullptr) return RC_WRONG_PARAMETER;

  FiltersModule& filters = Module<FiltersModule>();
  std::lock_guard<platform::CriticalSection> lock(filters.filterProcessingLock);
  FilterConfiguration& configuration = filters.configuration;
  configuration.kind = kind;
  if (!hasBlock) return RC_NO_VALID_DATA;
  // Must run before ReadParameters, which overwrites most defaults; for kind 0 only fifthValue and
  // flag keep theirs, 20.0 and false.
  ApplyDefaults(kind, configuration);
  ReadParameters(kind, parameters, configuration);
  return RC_SUCCESS;
}

FilterConfiguration CurrentFilterConfiguration() {
  FiltersModule& filters = Module<FiltersModule>();
  std::lock_guard<platform::CriticalSection> lock(filters.filterProcessingLock);
  // The returned copy is made before the guard releases the lock.
  return filters.configuration;
}

}  // namespace tiravo
