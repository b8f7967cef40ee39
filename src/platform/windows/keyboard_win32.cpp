// The Windows keyboard: GetAsyncKeyState of every virtual-key code. Its top
// bit is "down now" and its lowest bit "pressed since the previous query",
// the very bits of the key states here; a key pressed since the previous
// query also counts as down, so a short tap is never lost.
#include <windows.h>

#include "platform/keyboard.h"

namespace tiravo::platform {
namespace {

class Win32KeySource final : public KeySource {
 public:
  KeyStates Query() override {
    KeyStates states{};
    for (int code = 0; code < kKeyCodeCount; ++code) {
      const auto state = static_cast<std::uint16_t>(GetAsyncKeyState(code));
      std::uint16_t bits = state & kKeyDownNow;
      if (state & kKeyPressedSinceLastQuery) bits |= kKeyDownNow | kKeyPressedSinceLastQuery;
      states[static_cast<std::size_t>(code)] = bits;
    }
    return states;
  }
};

}  // namespace

std::unique_ptr<KeySource> OpenWin32KeySource() { return std::make_unique<Win32KeySource>(); }

}  // namespace tiravo::platform
