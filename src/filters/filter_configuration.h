// The gaze filter configuration set by tr_ConfigureFilter. It is kept for the
// caller but not read by the chain, which always runs with its own constants.
// Accepting a configuration switches filtering off.
#pragma once

#include <cstdint>

namespace tiravo {

// The values of the last configuration. Their meaning is the server-side
// filter's, so they keep the letters under which the caller passes them.
struct FilterConfiguration {
  int kind = 1;
  int valueA = 120;
  int valueB = 0;
  double valueC = 0.0;
  double valueD = 0.0;
  double fifthValue = 0.0;
  bool flag = false;
  int valueE = 40;
  int valueL = 0;
  // How many entries each of the configuration's two sample buffers holds
  // room for. Nothing ever fills or reads those buffers, so only their size
  // is kept: allocating a size the caller chose would let one call take all
  // the memory of the experiment's process.
  std::int64_t sampleBufferEntries = 0;

  bool operator==(const FilterConfiguration&) const = default;
};

// Filter kinds with a parameter block; any other kind is only stored.
inline constexpr int kFilterKindFour = 0;  // four ints: A, B, C, D
inline constexpr int kFilterKindTwo = 1;   // two ints: A, E
inline constexpr int kFilterKindOne = 2;   // one int: L

// Stores kind and, for kinds 0 to 2, that kind's defaults followed by the
// values of parameters (which switches filtering off). Returns RC_SUCCESS for
// kinds 0 to 2, RC_NO_VALID_DATA for any other kind (filtering unchanged) and
// RC_WRONG_PARAMETER, changing nothing, for a null block of kinds 0 to 2. The
// connection is the caller's to check.
int ConfigureFilter(int kind, const int* parameters);

// A consistent copy of the last configuration.
FilterConfiguration CurrentFilterConfiguration();

}  // namespace tiravo
