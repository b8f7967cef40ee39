#include "link/text_fields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tiravo {

std::string_view Tokenizer::Next() {
  std::size_t start = rest_.find_first_not_of(separators_);
  if (start == std::string_view::npos) {
    rest_ = {};
    return {};
  }
  std::size_t end = rest_.find_first_of(separators_, start);
  if (end == std::string_view::npos) end = rest_.size();
  std::string_view token = rest_.substr(start, end - start);
  rest_.remove_prefix(end);
  return token;
}

bool Tokenizer::Skip(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (Next().empty()) return false;
  }
  return true;
}

std::string_view TokenAt(std::string_view text, std::size_t index, std::string_view separators) {
  Tokenizer tokens(text, separators);
  if (!tokens.Skip(index)) return {};
  return tokens.Next();
}

std::size_t SplitTokens(std::string_view text, std::span<std::string_view> out,
                        std::string_view separators) {
  Tokenizer tokens(text, separators);
  std::size_t count = 0;
  while (count < out.size()) {
    std::string_view token = tokens.Next();
    if (token.empty()) break;
    out[count++] = token;
  }
  return count;
}

std::int64_t ParseInt64(std::string_view token) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  std::int64_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    int digit = token[i] - '0';
    if (value > (kMax - digit) / 10)
      return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

int ParseInt(std::string_view token) {
  std::int64_t value = ParseInt64(token);
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

double ParseDouble(std::string_view token) {
  const char* first = token.data();
  const char* last = first + token.size();
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  double value = 0.0;
  auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: the nearest finite reading.
    return (first != last && *first == '-') ? -std::numeric_limits<double>::max()
                                            : std::numeric_limits<double>::max();
  }
  if (error != std::errc() || !std::isfinite(value)) return 0.0;
  return value;
}

int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

}  // namespace tiravo
