// X11 keysyms to Windows virtual-key codes, for the X11 keyboard source.
#pragma once

#include <array>
#include <cstdint>

namespace tiravo::platform {

// The codes of one key: the general one (16 for either Shift) and, for the
// keys that have one, the code of the key's side (160 for the left Shift).
// 0: no code.
struct VirtualKeys {
  std::uint8_t general = 0;
  std::uint8_t sided = 0;
};

// The codes of a keysym (an X11 KeySym value); {0, 0} for keys without one.
VirtualKeys VirtualKeysOfKeysym(unsigned long keysym);

}  // namespace tiravo::platform
