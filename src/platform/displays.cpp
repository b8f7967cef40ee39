#include "platform/displays.h"

#include <cstdlib>
#include <string_view>

namespace tiravo::platform {

DisplayList ReadDisplays() {
  const char* choice = std::getenv("TIRAVO_DISPLAY");
  const std::string_view backend = choice != nullptr ? choice : "";
  if (backend != "headless") {
    if (std::optional<DisplayList> displays = ReadX11Displays()) return *displays;
  }
  const char* headless = std::getenv("TIRAVO_HEADLESS_DISPLAYS");
  return ParseHeadlessDisplays(headless != nullptr ? headless : "");
}

}  // namespace tiravo::platform
