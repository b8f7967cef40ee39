// The boundary every exported function goes through: it logs the call's
// start line under the exported-calls mask and turns anything thrown inside
// into a result code, so that no exception ever reaches the caller.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "log/api_logger.h"

namespace tiravo {

// Everything an export needs to say about itself at its boundary.
struct ApiEntry {
  // The name in "Start <name> Function"; a few exports log another name.
  std::string_view logName;
  // What the call returns when something unexpected is thrown inside.
  int failureCode;
  // The mask of the "Exception during <name>" line.
  int failureMask = log_mask::kErrors;
};

inline void LogApiStart(std::string_view logName) {
  ApiLogger& logger = Logger();
  if (!logger.Selects(log_mask::kCalls)) return;  // no text built for a polling caller
  logger.LogMaskPrefixed(log_mask::kCalls, "Start ", std::string(logName) + " Function");
}

inline void LogApiFailure(const ApiEntry& entry) noexcept {
  try {
    Logger().LogMaskPrefixed(entry.failureMask, "Exception during ", entry.logName);
  } catch (...) {
    // Logging itself failed (out of memory): the code still goes back.
  }
}

// Runs `body` behind the boundary, for an export that writes its own start
// line. For a void body the failure code is not used; the call returns.
template <class Body>
auto GuardedCallWithoutStartLine(const ApiEntry& entry, Body&& body) noexcept
    -> decltype(body()) {
  using Result = decltype(body());
  try {
    return body();
  } catch (...) {
    LogApiFailure(entry);
    if constexpr (std::is_void_v<Result>) {
      return;
    } else {
      return static_cast<Result>(entry.failureCode);
    }
  }
}

// Runs `body` behind the boundary after the standard start line.
template <class Body>
auto GuardedCall(const ApiEntry& entry, Body&& body) noexcept -> decltype(body()) {
  return GuardedCallWithoutStartLine(entry, [&] {
    LogApiStart(entry.logName);
    return body();
  });
}

}  // namespace tiravo
