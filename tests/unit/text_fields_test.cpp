#include "link/text_fields.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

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
  EXPECT_DOUBLE_EQ(ParseDouble("512.25px"), 512.25);
  EXPECT_DOUBLE_EQ(ParseDouble("-1"), -1.0);
  EXPECT_DOUBLE_EQ(ParseDouble("1e3"), 1000.0);
  EXPECT_DOUBLE_EQ(ParseDouble("nan"), 0.0);
  EXPECT_DOUBLE_EQ(ParseDouble("inf"), 0.0);
  EXPECT_DOUBLE_EQ(ParseDouble("1e999"), std::numeric_limits<double>::max());
  EXPECT_DOUBLE_EQ(ParseDouble("abc"), 0.0);
}

}  // namespace
}  // namespace tiravo
