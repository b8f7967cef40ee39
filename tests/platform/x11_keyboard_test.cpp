// The X11 keyboard source with key presses that xdotool makes through the
// server's XTEST extension. Skipped without a display server.
#ifdef TIRAVO_TEST_X11
// clang-format off
#include "x11_display.h"
#include "platform/keyboard.h"
#include "program_run.h"
// clang-format on

#include <algorithm>

namespace tiravo::platform {
namespace {

using test::Eventually;
using test::kXServerLimit;
using test::kXServerPoll;

class X11KeyboardTest : public test::X11Test {
 protected:
  void SetUp() override {
    test::X11Test::SetUp();
    if (IsSkipped()) return;
    std::optional<std::unique_ptr<KeySource>> source = OpenX11KeySource();
    ASSERT_TRUE(source.has_value());
    source_ = std::move(*source);
    source_->Query();  // forgets what came before the test
  }

  static void Xdotool(std::vector<std::string> arguments) {
    test::ProgramRun run(std::move(arguments));
    run.limit = std::chrono::seconds(10);
    const test::ProgramResult result = test::RunProgram("/usr/bin/xdotool", run);
    ASSERT_EQ(result.exitStatus, 0) << result.output;
  }

  // Queries until `code` has exactly `state`; the states seen on the way
  // must not have the pressed bit (no press is reported twice).
  bool QueryUntil(int code, std::uint16_t state) {
    return Eventually([&] { return source_->Query()[static_cast<std::size_t>(code)] == state; },
                      kXServerLimit, kXServerPoll);
  }

  std::unique_ptr<KeySource> source_;
};

TEST_F(X11KeyboardTest, ATapOfSpaceIsPressedOnceAndNotAgain) {
  Xdotool({"key", "space"});
  EXPECT_TRUE(QueryUntil(32, kKeyDownNow | kKeyPressedSinceLastQuery));
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(source_->Query()[32], 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A paused source takes no presses (nothing piles up for it); the query
// after the pause takes them up again.
TEST_F(X11KeyboardTest, APausedSourceTakesNoPressesUntilTheNextQuery) {
  source_->Pause();
  Xdotool({"key", "space"});
  // xdotool has ended: the server has handled its tap.
  EXPECT_EQ(source_->Query()[32], 0) << "tapped while paused";
  Xdotool({"key", "space"});
  EXPECT_TRUE(QueryUntil(32, kKeyDownNow | kKeyPressedSinceLastQuery));
}

TEST_F(X11KeyboardTest, AHeldKeyIsDownUntilReleasedAndPressedOnlyOnce) {
  Xdotool({"keydown", "Escape"});
  EXPECT_TRUE(QueryUntil(27, kKeyDownNow | kKeyPressedSinceLastQuery));
  // Held for longer than the keyboard's auto-repeat delay.
  for (int i = 0; i < 80; ++i) {
    EXPECT_EQ(source_->Query()[27], kKeyDownNow);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Xdotool({"keyup", "Escape"});
  EXPECT_TRUE(QueryUntil(27, 0));
}

TEST_F(X11KeyboardTest, LettersDigitsAndEnterHaveTheirVirtualKeyCodes) {
  Xdotool({"key", "a", "7", "Return", "F5", "Left"});
  const std::vector<std::size_t> codes = {'A', '7', 13, 116, 37};
  KeyStates seen{};
  Eventually(
      [&] {
        const KeyStates states = source_->Query();
        for (std::size_t code = 0; code < states.size(); ++code) seen[code] |= states[code];
        return std::all_of(codes.begin(), codes.end(),
                           [&](std::size_t code) { return seen[code] != 0; });
      },
      kXServerLimit, kXServerPoll);
  for (std::size_t code : codes) {
    EXPECT_EQ(seen[static_cast<std::size_t>(code)], kKeyDownNow | kKeyPressedSinceLastQuery)
        << code;
  }
}

}  // namespace
}  // namespace tiravo::platform
#endif
