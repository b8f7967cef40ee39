#include "link/text_fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tiravo {
namespace {

TEST(TextFields, TokensSplitAtBlanksTabsAndLineFeeds) {
  const std::string_view text = "ET_SPL\t12  34\n\n56 ";
  std::string_view tokens[8];
  ASSERT_EQ(SplitTokens(text, tokens), 4u);
  EXPECT_EQ(tokens[0], "ET_SPL");
  EXPECT_EQ(tokens[3], "56");
  EXPECT_EQ(TokenAt(text, 2), "34");
  EXPECT_EQ(TokenAt(text, 4), "");
  EXPECT_EQ(TokenAt("", 0), "");
  std::string_view two[2];
  EXPECT_EQ(SplitTokens(text, two), 2u) << "never more than the room given";
}

// The tokens as the text and its separators give them, whatever bytes they
// hold: only the separators' own bytes split, each run of them counts once,
// and bytes above 0x7f or zero are token bytes unless they are separators.
TEST(TextFields, TokensOfAnyBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string separators;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"", " \t\n", {}},
      {" \t\n \n", " \t\n", {}},
      {"a", " \t\n", {"a"}},
      {"  a b  ", " \t\n", {"a", "b"}},
      {"a\n\n", " \t\n", {"a"}},
      {"a\r\nb\v\fc", " \t\n", {"a\r", "b\v\fc"}},
      // The high bit does not make a separator out of blank, tab or line feed.
      {"\xa0x\x89y\x8az\xff", " \t\n", {"\xa0x\x89y\x8az\xff"}},
      {"\xc3\xa9t\xc3\xa9 2", " \t\n", {"\xc3\xa9t\xc3\xa9", "2"}},
      {"a\0b c"s, " \t\n", {"a\0b"s, "c"}},
      {"\0 \0"s, " \t\n", {"\0"s, "\0"s}},
      {"a\0b\0\0c"s, "\0"s, {"a", "b", "c"}},
      {"1..2.", ".", {"1", "2"}},
      {"2.10 4", ". ", {"2", "10", "4"}},
      {"\xff"
       "a\xfe",
       "\xff",
       {"a\xfe"}},
      {"a b", "", {"a b"}},
  };
  for (const Case& c : cases) {
    Tokenizer tokens(c.text, c.separators);
    std::vector<std::string> found;
    for (std::string_view token = tokens.Next(); !token.empty(); token = tokens.Next()) {
      ASSERT_LT(found.size(), c.text.size()) << c.text;
      found.emplace_back(token);
    }
    EXPECT_EQ(found, c.tokens) << c.text;
    EXPECT_TRUE(tokens.Next().empty()) << "stays at the end: " << c.text;
    EXPECT_EQ(TokenAt(c.text, c.tokens.size(), c.separators), "") << c.text;
    if (!c.tokens.empty()) {
      EXPECT_EQ(TokenAt(c.text, c.tokens.size() - 1, c.separators), c.tokens.back()) << c.text;
    }
    Tokenizer skipping(c.text, c.separators);
    EXPECT_EQ(skipping.Skip(c.tokens.size()), true) << c.text;
    EXPECT_EQ(skipping.Skip(1), false) << c.text;
  }
}

TEST(TextFields, NumbersReadLikeTheCLibraryButClamped) {
  EXPECT_EQ(ParseInt("42abc"), 42);
  EXPECT_EQ(ParseInt("-7"), -7);
  EXPECT_EQ(ParseInt("+7"), 7);
  EXPECT_EQ(ParseInt("x1"), 0);
  EXPECT_EQ(ParseInt(""), 0);
  EXPECT_EQ(ParseInt("99999999999"), std::numeric_limits<int>::max());
  EXPECT_EQ(ParseInt("-99999999999"), std::numeric_limits<int>::min());
  EXPECT_EQ(ParseInt64("9007199254740993"), 9007199254740993LL);
  EXPECT_EQ(ParseInt64("999999999999999999999"), std::numeric_limits<int64_t>::max());
}

TEST(TextFields, DecimalsReadAsStrtodReadsThem) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kDenormalMin = std::numeric_limits<double>::denorm_min();
  struct Case {
    std::string_view token;
    double expected;  // compared with its sign, NaN as NaN
  };
  const Case cases[] = {
      {"512.25", 512.25},
      {"-1", -1.0},
      {"+7.5", 7.5},
      {".5", 0.5},
      {"1e3", 1000.0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"-0", -0.0},
      {"0", 0.0},
      // Underflow: zero or the denormal that strtod rounds to.
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-320", 1e-320},
      {"4.9e-324", kDenormalMin},
      {"2e-324", 0.0},
      {"0.00000000001e-315", 0.0},
      // Overflow: infinity with its sign.
      {"1e309", kInf},
      {"-1e309", -kInf},
      {"1.7976931348623159e308", kInf},
      {"100000000000000000000e300", kInf},
      {"0.0000000001e318", 1e308},
      {"nan", kNan},
      {"NaN", kNan},
      {"-nan", -kNan},
      {"nan(123)", kNan},
      {"inf", kInf},
      {"-inf", -kInf},
      {"Infinity", kInf},
      {"INFINITY", kInf},
      {"+inf", kInf},
      // Hexadecimal, with the binary exponent, beyond the range too.
      {"0x10", 16.0},
      {"-0x1.8p1", -3.0},
      {"0X.8", 0.5},
      {"0x1p-1080", 0.0},
      {"-0x1p-1080", -0.0},
      {"0x1p1024", kInf},
      {"0x", 0.0},
      {"0xg", 0.0},
      // The leading number only; anything else reads 0.
      {"512.25px", 512.25},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"infinite", kInf},
      {"nanx", kNan},
      {"abc", 0.0},
      {"", 0.0},
      {"-", 0.0},
      {"+-1", 0.0},
      {"--1", 0.0},
      {"e5", 0.0},
  };
  for (const Case& c : cases) {
    const double value = ParseDouble(c.token);
    const std::string token(c.token);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(value)) << token << " read " << value;
    } else {
      EXPECT_EQ(value, c.expected) << token;
    }
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << token;
    // The C library in the C locale agrees on every case.
    const double reference = std::strtod(token.c_str(), nullptr);
    EXPECT_TRUE(value == reference || (std::isnan(value) && std::isnan(reference))) << token;
  }
  // A token never starts with a separator, but strtod would skip more.
  EXPECT_EQ(ParseDouble("\r5"), 0.0);
}

// The double that the general conversion gives for a token with an optional
// sign: what every reading of a decimal must equal, bit for bit.
double GeneralConversion(std::string_view token) {
  const bool negative = !token.empty() && token.front() == '-';
  if (!token.empty() && (token.front() == '-' || token.front() == '+')) token.remove_prefix(1);
  double value = 0.0;
  std::from_chars(token.data(), token.data() + token.size(), value);
  return negative ? -value : value;
}

void ExpectSameDouble(std::string_view token) {
  const double value = ParseDouble(token);
  const double reference = GeneralConversion(token);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(reference))
      << std::string(token) << " read " << value << ", not " << reference;
}

TEST(TextFields, PlainDecimalsReadAsTheGeneralConversion) {
  // The server's forms, the edges of the digit count that keeps the
  // integer below 2^53, and numbers whose nearest double is a close call.
  for (std::string_view token : {"1049.72",
                                 "-33.69",
                                 "0.00",
                                 "-0.00",
                                 "3",
                                 "-0",
                                 "12.",
                                 ".5",
                                 "-.25",
                                 "+1.5",
                                 "007.50",
                                 "0.1",
                                 "0.3",
                                 "2.675",
                                 "1.005",
                                 "9.95",
                                 "0.000000000000001",
                                 "999999999999999",
                                 "99999999999999.9",
                                 "9999999999999999",
                                 "9007199254740993",
                                 "0.30000000000000004",
                                 "123456789012345.6",
                                 "1234567890.12345",
                                 "4503599627370497.5",
                                 "1.",
                                 "."}) {
    ExpectSameDouble(token);
  }
  // Random plain decimals of 1 to 18 digits with the point anywhere.
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int> digitCount(1, 18);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 200000; ++i) {
    std::string token = random() % 2 ? "-" : "";
    const int count = digitCount(random);
    const int point = static_cast<int>(random() % static_cast<std::uint64_t>(count + 2)) - 1;
    for (int d = 0; d < count; ++d) {
      if (d == point) token += '.';
      token += static_cast<char>('0' + digit(random));
    }
    if (point == count) token += '.';
    ExpectSameDouble(token);
    if (HasFailure()) break;
  }
}

TEST(TextFields, DecimalsEndInIntegersClamped) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(TruncateToInt(-2.9), -2);
  EXPECT_EQ(TruncateToInt(2.9), 2);
  EXPECT_EQ(TruncateToInt(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(TruncateToInt(kInf), std::numeric_limits<int>::max());
  EXPECT_EQ(TruncateToInt(-kInf), std::numeric_limits<int>::min());
  EXPECT_EQ(TruncateToInt(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(TruncateToInt(ParseDouble("-nan")), 0);
}

}  // namespace
}  // namespace tiravo
