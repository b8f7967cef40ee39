// The USB port check plugin, loaded at the first check and kept while the
// configured path stays the same (platform/loadable_library.h loads it).
#include "platform/usb_port_check.h"

#include <cstdlib>
#include <exception>

namespace tiravo::platform {
namespace {

std::string PluginPath() {
  const char* path = std::getenv("TIRAVO_USB_CHECK_LIBRARY");
  if (path != nullptr && path[0] != '\0') return path;
#ifdef _WIN32
  return "Taskerel.dll";
#else
  return "libTaskerel.so";
#endif
}

}  // namespace

UsbPortCheckResult UsbPortCheck::CheckForProperUsbPort() {
  try {
    return LoadAndCheck();
  } catch (const std::exception& failure) {
    return {std::nullopt, failure.what()};
  }
}

UsbPortCheckResult UsbPortCheck::LoadAndCheck() {
  std::lock_guard<std::mutex> hold(lock_);
  const std::string path = PluginPath();
  if (!library_.IsLoaded() || path != path_) {
    // The plugin loaded before stays until the new one is complete; nothing
    // of a plugin without the function stays loaded.
    LoadableLibrary loaded;
    std::string failure;
    if (!loaded.Load(path, failure)) return {std::nullopt, failure};
    // CheckForProperUSBPort takes no arguments, so its calling convention
    // does not matter.
    void* check = loaded.Symbol("CheckForProperUSBPort", failure);
    if (check == nullptr) return {std::nullopt, failure};
    library_ = std::move(loaded);
    check_ = reinterpret_cast<int (*)()>(check);
    path_ = path;
  }
  return {check_(), {}};
}

}  // namespace tiravo::platform
