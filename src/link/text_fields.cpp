#include "link/text_fields.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tiravo {
namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Lower(char c) { return static_cast<char>(c | 0x20); }

// "0x" followed by a hexadecimal mantissa ("0x1A", "0x.8p1"): strtod reads
// such a number as hexadecimal; a bare "0x" reads as the 0 before the x.
bool HasHexPrefix(const char* first, const char* last) {
  if (last - first < 3 || first[0] != '0' || Lower(first[1]) != 'x') return false;
  if (IsHexDigit(first[2])) return true;
  return first[2] == '.' && last - first > 3 && IsHexDigit(first[3]);
}

// Whether the number that from_chars found out of range in `number` (the
// characters it consumed: mantissa, optional exponent, no sign) is too
// large rather than too small. Only the sign of its order of magnitude
// matters, as a number out of range is far from 1 either way.
bool IsTooLarge(std::string_view number, bool hex) {
  const std::int64_t digitScale = hex ? 4 : 1;  // exponent units per digit
  const char exponentMark = hex ? 'p' : 'e';
  auto isDigit = hex ? IsHexDigit : IsDecimalDigit;
  std::int64_t magnitude = 0;
  bool significant = false;
  std::size_t i = 0;
  for (; i < number.size() && isDigit(number[i]); ++i) {
    significant = significant || number[i] != '0';
    if (significant) magnitude += digitScale;
  }
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && isDigit(number[i]); ++i) {
      if (significant) continue;
      if (number[i] == '0') {
        magnitude -= digitScale;
      } else {
        significant = true;
      }
    }
  }
  if (i < number.size() && Lower(number[i]) == exponentMark) {
    ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    // Far beyond any digit count of a datagram: clamped, never overflowing.
    constexpr std::int64_t kExponentLimit = std::int64_t{1} << 40;
    std::int64_t exponent = 0;
    for (; i < number.size() && IsDecimalDigit(number[i]); ++i) {
      exponent = std::min(exponent * 10 + (number[i] - '0'), kExponentLimit);
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0;
}

// The exact powers of ten for a plain decimal's fraction: every one up to
// 10^15 is a double without rounding.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A plain decimal without sign ("1049.72", "3", ".5", "12."), the form of
// every number the server sends, read without the general conversion. With
// at most 15 digits the digits make an integer below 2^53 and the fraction's
// power of ten is exact, so one division rounds once, to the nearest double:
// the value from_chars gives. Only where doubles are evaluated as doubles
// (an x87 unit would round twice); false for any other text, which then
// takes the general conversion.
bool ParsePlainDecimal(const char* first, const char* last, double& value) {
  if constexpr (FLT_EVAL_METHOD != 0) return false;
  constexpr int kMaxDigits = 15;
  std::uint64_t digits = 0;
  int count = 0;
  int fractionDigits = 0;
  const char* cursor = first;
  for (; cursor != last && IsDecimalDigit(*cursor) && count <= kMaxDigits; ++cursor, ++count) {
    digits = digits * 10 + static_cast<std::uint64_t>(*cursor - '0');
  }
  if (cursor != last && *cursor == '.') {
    const char* const fraction = ++cursor;
    for (; cursor != last && IsDecimalDigit(*cursor) && count <= kMaxDigits; ++cursor, ++count) {
      digits = digits * 10 + static_cast<std::uint64_t>(*cursor - '0');
    }
    fractionDigits = static_cast<int>(cursor - fraction);
  }
  if (cursor != last || count == 0 || count > kMaxDigits) return false;
  value = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
  return true;
}

}  // namespace

std::string_view Tokenizer::Next() {
  const char* cursor = rest_.data();
  const char* const end = cursor + rest_.size();
  while (cursor != end && separators_.Contains(*cursor)) ++cursor;
  const char* const start = cursor;
  while (cursor != end && !separators_.Contains(*cursor)) ++cursor;
  rest_ = std::string_view(cursor, static_cast<std::size_t>(end - cursor));
  return std::string_view(start, static_cast<std::size_t>(cursor - start));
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

bool IsDecimalDigits(std::string_view token) {
  return !token.empty() && std::all_of(token.begin(), token.end(), IsDecimalDigit);
}

std::int64_t ParseInt64(std::string_view token) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  std::int64_t value = 0;
  for (; i < token.size() && IsDecimalDigit(token[i]); ++i) {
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
  // The sign is read here: from_chars takes no plus sign, and a second
  // sign ("+-1", "--1") is no number.
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  if (first != last && (*first == '+' || *first == '-')) return 0.0;
  double value = 0.0;
  if (ParsePlainDecimal(first, last, value)) return negative ? -value : value;
  std::chars_format format = std::chars_format::general;
  if (first != last && *first == '0' && HasHexPrefix(first, last)) {
    first += 2;
    format = std::chars_format::hex;
  }
  auto [end, error] = std::from_chars(first, last, value, format);
  if (error == std::errc::result_out_of_range) {
    // Rounded to infinity or to zero, as strtod gives it.
    const bool hex = format == std::chars_format::hex;
    value = IsTooLarge({first, static_cast<std::size_t>(end - first)}, hex)
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  } else if (error != std::errc()) {
    return 0.0;
  }
  return negative ? -value : value;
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
