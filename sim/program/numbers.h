// Numbers on the simulator's command line and in its gaze path files: the
// whole text must be the number, nothing before or after it.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tiravo::sim::program {

// A whole number such as "250"; nothing for anything else.
inline std::optional<std::uint64_t> parseWhole(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// A finite decimal number such as "-2.5"; nothing for anything else.
inline std::optional<double> parseDecimal(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tiravo::sim::program
