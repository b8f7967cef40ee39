// What a platform gives the USB port check (usb_port_check.cpp): loading a
// plugin library and finding its CheckForProperUSBPort, and unloading it.
#pragma once

#include <string>

namespace tiravo::platform::usb_check {

using CheckFunction = int (*)();

struct LoadedPlugin {
  void* handle = nullptr;  // null when loading failed
  CheckFunction check = nullptr;
  std::string failure;  // why loading failed, for the log
};

// The plugin's name when TIRAVO_USB_CHECK_LIBRARY is not set.
const char* DefaultPluginPath();
// Loads `path` and finds CheckForProperUSBPort; nothing stays loaded on failure.
LoadedPlugin Load(const std::string& path);
void Unload(void* handle);

}  // namespace tiravo::platform::usb_check
