// The key-state sources without a keyboard: the headless one and the one
// that tests set by hand.
#include "platform/keyboard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace tiravo::platform {
namespace {

TEST(KeyboardTest, TheHeadlessSourceHasEveryKeyUp) {
  setenv("TIRAVO_DISPLAY", "headless", 1);
  std::unique_ptr<KeySource> source = OpenKeySource();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Query(), KeyStates{});
}

TEST(KeyboardTest, AnInjectedPressIsReportedOnceWhileTheKeyStaysDown) {
  InjectedKeySource source;
  source.Press(27);
  source.Set(32, false, true);  // tapped and released between two queries
  KeyStates states = source.Query();
  EXPECT_EQ(states[27], kKeyDownNow | kKeyPressedSinceLastQuery);
  EXPECT_EQ(states[32], kKeyPressedSinceLastQuery);

  states = source.Query();
  EXPECT_EQ(states[27], kKeyDownNow);  // held: no repeat
  EXPECT_EQ(states[32], 0);

  source.Release(27);
  EXPECT_EQ(source.Query()[27], 0);
}

TEST(KeyboardTest, InjectedCodesOutsideTheRangeAreIgnored) {
  InjectedKeySource source;
  source.Press(-1);
  source.Press(256);
  source.Press(255);
  KeyStates expected{};
  expected[255] = kKeyDownNow | kKeyPressedSinceLastQuery;
  EXPECT_EQ(source.Query(), expected);
}

}  // namespace
}  // namespace tiravo::platform
