// X11 keysyms to the Windows virtual-key codes that the keyboard watcher's
// rules and log lines use.
#ifdef TIRAVO_TEST_X11
#include <gtest/gtest.h>
// clang-format off
#include <X11/keysym.h>
// clang-format on

#include "platform/linux/virtual_keys_x11.h"

namespace tiravo::platform {
namespace {

TEST(VirtualKeysTest, KeysymsHaveTheirWindowsCodes) {
  struct Case {
    unsigned long keysym;
    int general;
    int sided;
  };
  const Case cases[] = {
      {XK_Escape, 27, 0},
      {XK_space, 32, 0},
      {XK_Return, 13, 0},
      {XK_KP_Enter, 13, 0},
      {XK_a, 65, 0},
      {XK_Z, 90, 0},
      {XK_z, 90, 0},
      {XK_0, 48, 0},
      {XK_9, 57, 0},
      {XK_Left, 37, 0},
      {XK_Up, 38, 0},
      {XK_Right, 39, 0},
      {XK_Down, 40, 0},
      {XK_F1, 112, 0},
      {XK_F12, 123, 0},
      {XK_KP_0, 96, 0},
      {XK_KP_9, 105, 0},
      {XK_Shift_L, 16, 160},
      {XK_Control_R, 17, 163},
      {XK_Tab, 9, 0},
      {XK_BackSpace, 8, 0},
      {XK_Delete, 46, 0},
      {XK_minus, 189, 0},
      // Keys without a code are left out.
      {XK_eacute, 0, 0},
      {XK_VoidSymbol, 0, 0},
  };
  for (const Case& c : cases) {
    const VirtualKeys codes = VirtualKeysOfKeysym(c.keysym);
    EXPECT_EQ(codes.general, c.general) << std::hex << c.keysym;
    EXPECT_EQ(codes.sided, c.sided) << std::hex << c.keysym;
  }
}

}  // namespace
}  // namespace tiravo::platform
#endif
