// The Windows displays: display devices 0 and 1 (EnumDisplayDevicesW) with
// their current modes (EnumDisplaySettingsW). A device attached to the
// desktop and marked primary is the primary display, another attached one
// the secondary display; a third device is never looked at.
#include <windows.h>

#include "platform/displays.h"

namespace tiravo::platform {

std::optional<DisplayList> ReadWin32Displays() {
  DisplayList displays;
  for (DWORD number = 0; number < 2; ++number) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    if (!EnumDisplayDevicesW(nullptr, number, &device, 0)) continue;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) continue;
    if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0) continue;
    const DisplayRect rect{static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                           static_cast<int>(mode.dmPosition.x),
                           static_cast<int>(mode.dmPosition.y)};
    if ((device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) == 0) {
      displays.secondary = rect;
    } else {
      displays.primary = rect;
    }
  }
  if (!displays.primary.IsUsable()) return std::nullopt;
  return displays;
}

}  // namespace tiravo::platform
