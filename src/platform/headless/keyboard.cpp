// The headless keyboard: there is none, every key is up.
#include "platform/keyboard.h"

namespace tiravo::platform {
namespace {

class NoKeyboard final : public KeySource {
 public:
  KeyStates Query() override { return {}; }
  bool HasKeys() const override { return false; }
};

}  // namespace

std::unique_ptr<KeySource> OpenHeadlessKeySource() { return std::make_unique<NoKeyboard>(); }

}  // namespace tiravo::platform
