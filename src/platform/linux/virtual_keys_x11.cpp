/*
 * Translates a keysym by arithmetic where both numberings run in step (letters, digits, keypad
 * digits, F1 to F24) and by a table search for the other named keys. It keeps no mutable state, so
 * calls need no order or lock. A build without X11 has the same function, which finds no code for
 * any keysym.
 */
#include "platform/linux/virtual_keys_x11.h"

#ifdef TIRAVO_HAVE_X11
#include <X11/keysym.h>
#endif

namespace tiravo::platform {

#ifdef TIRAVO_HAVE_X11
namespace {

struct KeysymCode {
  unsigned long keysym;
  VirtualKeys codes;
};

// Searched only after the ranges in VirtualKeysOfKeysym, so an entry for a keysym inside one of
// them would never be reached. An entry with one number leaves `sided` at 0. Several keysyms may
// share a code: XK_Home and XK_KP_Home both give 36.
constexpr KeysymCode kNamedKeys[] = {
    {XK_BackSpace, {8}},
    {XK_Tab, {9}},
    {XK_ISO_Left_Tab, {9}},
    {XK_Clear, {12}},
    {XK_KP_Begin, {12}},
    {XK_Return, {13}},
    {XK_KP_Enter, {13}},
    {XK_Shift_L, {16, 160}},
    {XK_Shift_R, {16, 161}},
    {XK_Control_L, {17, 162}},
    {XK_Control_R, {17, 163}},
    {XK_Alt_L, {18, 164}},
    {XK_Alt_R, {18, 165}},
    {XK_ISO_Level3_Shift, {18, 165}},
    {XK_Pause, {19}},
    {XK_Caps_Lock, {20}},
    {XK_Escape, {27}},
    {XK_space, {32}},
    {XK_Prior, {33}},
    {XK_KP_Prior, {33}},
    {XK_Next, {34}},
    {XK_KP_Next, {34}},
    {XK_End, {35}},
    {XK_KP_End, {35}},
    {XK_Home, {36}},
    {XK_KP_Home, {36}},
    {XK_Left, {37}},
    {XK_KP_Left, {37}},
    {XK_Up, {38}},
    {XK_KP_Up, {38}},
    {XK_Right, {39}},
    {XK_KP_Right, {39}},
    {XK_Down, {40}},
    {XK_KP_Down, {40}},
    {XK_Select, {41}},
    {XK_Print, {44}},
    {XK_Insert, {45}},
    {XK_KP_Insert, {45}},
    {XK_Delete, {46}},
    {XK_KP_Delete, {46}},
    {XK_Help, {47}},
    {XK_Super_L, {91}},
    {XK_Super_R, {92}},
    {XK_Menu, {93}},
    {XK_KP_Multiply, {106}},
    {XK_KP_Add, {107}},
    {XK_KP_Separator, {108}},
    {XK_KP_Subtract, {109}},
    {XK_KP_Decimal, {110}},
    {XK_KP_Divide, {111}},
    {XK_Num_Lock, {144}},
    {XK_Scroll_Lock, {145}},
    {XK_semicolon, {186}},
    {XK_equal, {187}},
    {XK_comma, {188}},
    {XK_minus, {189}},
    {XK_period, {190}},
    {XK_slash, {191}},
    {XK_grave, {192}},
    {XK_bracketleft, {219}},
    {XK_backslash, {220}},
    {XK_bracketright, {221}},
    {XK_apostrophe, {222}},
    {XK_less, {226}},
};

// The explicit cast is needed because braces refuse to narrow an unsigned long to a byte; the
// largest value passed here is 135, for F24.
std::uint8_t Code(unsigned long value) { return static_cast<std::uint8_t>(value); }

}  // namespace

VirtualKeys VirtualKeysOfKeysym(unsigned long keysym) {
  // Letters and digits have the codes of their upper-case characters.
  if (keysym >= XK_a && keysym <= XK_z) return {Code('A' + (keysym - XK_a))};
  if (keysym >= XK_A && keysym <= XK_Z) return {Code(keysym)};
  if (keysym >= XK_0 && keysym <= XK_9) return {Code(keysym)};
  // Keypad digits keep codes apart from the main row: XK_KP_5 gives 96 + 5 = 101, XK_5 gives 53.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return {Code(96 + (keysym - XK_KP_0))};
  if (keysym >= XK_F1 && keysym <= XK_F24) return {Code(112 + (keysym - XK_F1))};
  for (const KeysymCode& key : kNamedKeys) {
    if (key.keysym == keysym) return key.codes;
  }
  return {};
}

#else

VirtualKeys VirtualKeysOfKeysym(unsigned long) { return {}; }

#endif

}  // namespace tiravo::platform
