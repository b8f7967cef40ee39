#include "platform/displays.h"

#include <cstdlib>
#include <string_view>

namespace tiravo::platform {

bool HeadlessChosen() {
  const char* choice = std::getenv("TIRAVO_DISPLAY");
  return choice != nullptr && std::string_view(choice) == "headless";
}

DisplayList ReadDisplays() {
  if (!HeadlessChosen()) {
#ifdef _WIN32
    std::optional<DisplayList> displays = ReadWin32Displays();
#else
    std::optional<DisplayList> displays = ReadX11Displays();
#endif
    if (displays) return *displays;
  }
  const char* headless = std::getenv("TIRAVO_HEADLESS_DISPLAYS");
  return ParseHeadlessDisplays(headless != nullptr ? headless : "");
}

void ReleaseDisplayServer() {
#ifndef _WIN32
  RestoreX11ErrorHandlers();
#endif
}

}  // namespace tiravo::platform
