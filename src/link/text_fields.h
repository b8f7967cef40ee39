// Reading the text of the server's language: one tokenizer and the number
// conversions that every handler uses. Everything works on views of the
// caller's text, allocates nothing and never reads past the view, whatever
// the text holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tiravo {

// The separators of a datagram's tokens: blank, tab and line feed.
inline constexpr std::string_view kTokenSeparators = " \t\n";

// Whether `word` stands anywhere in the text: the language recognises its
// words by containment, not by position.
inline bool Contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// A set of separator bytes as a 256-bit table, so that the tokenizer tells
// a separator from a token byte with one lookup instead of a search of the
// separator text for every byte. Any byte may be a member, zero included.
class SeparatorSet {
 public:
  constexpr explicit SeparatorSet(std::string_view separators) {
    for (char c : separators) {
      const auto byte = static_cast<unsigned char>(c);
      bits_[byte / 64] |= std::uint64_t{1} << (byte % 64);
    }
  }
  constexpr bool Contains(char c) const {
    const auto byte = static_cast<unsigned char>(c);
    return ((bits_[byte / 64] >> (byte % 64)) & 1U) != 0;
  }

 private:
  std::uint64_t bits_[4] = {};
};

// Walks the tokens of a text in order, reading each byte once.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : Tokenizer(text, kDefaultSeparators) {}
  Tokenizer(std::string_view text, std::string_view separators)
      : Tokenizer(text, SeparatorSet(separators)) {}
  Tokenizer(std::string_view text, const SeparatorSet& separators)
      : rest_(text), separators_(separators) {}
  // The next token; empty when there is none left.
  std::string_view Next();
  // Skips `count` tokens; false when the text ran out first.
  bool Skip(std::size_t count);

 private:
  static constexpr SeparatorSet kDefaultSeparators{kTokenSeparators};

  std::string_view rest_;
  SeparatorSet separators_;
};

// The token at `index` (0: the command word); empty when there are fewer.
std::string_view TokenAt(std::string_view text, std::size_t index,
                         std::string_view separators = kTokenSeparators);

// Fills `out` with the first tokens of the text; returns how many it found.
std::size_t SplitTokens(std::string_view text, std::span<std::string_view> out,
                        std::string_view separators = kTokenSeparators);

// Whether the token is a plain decimal number: one or more digits and
// nothing else (no sign, no fraction).
bool IsDecimalDigits(std::string_view token);

// Plain decimal conversion, as atoi reads: an optional sign and the leading
// digits; anything else reads 0. Values beyond the type are clamped to its
// limits instead of overflowing.
int ParseInt(std::string_view token);
std::int64_t ParseInt64(std::string_view token);
// The leading number of the token as strtod reads it in the C locale,
// whatever the process locale: an optional sign, then a decimal number with
// optional fraction and exponent, a hexadecimal one after "0x", or "inf",
// "infinity" or "nan" in any case. Magnitudes beyond a double give
// infinity, those below its smallest denormal zero, each with its sign.
// 0 when the token does not start with a number (leading blanks included).
double ParseDouble(std::string_view token);

// A number truncated towards zero to an int, clamped to the int's limits
// (a plain cast of an out-of-range double is undefined): infinities give
// the limits, NaN reads 0.
int TruncateToInt(double value);

}  // namespace tiravo
