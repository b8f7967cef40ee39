// The USB port check plugin, loaded at the first check and kept while the
// configured path stays the same; the platform loads and unloads it.
#include "platform/usb_port_check.h"

#include <cstdlib>
#include <mutex>

#include "platform/usb_port_check_backend.h"

namespace tiravo::platform {
namespace {

std::string PluginPath() {
  const char* path = std::getenv("TIRAVO_USB_CHECK_LIBRARY");
  return (path != nullptr && path[0] != '\0') ? path : usb_check::DefaultPluginPath();
}

class UsbCheckPlugin {
 public:
  ~UsbCheckPlugin() {
    if (plugin_.handle != nullptr) usb_check::Unload(plugin_.handle);
  }

  UsbPortCheckResult Check() {
    std::lock_guard<std::mutex> hold(lock_);
    const std::string path = PluginPath();
    if (plugin_.handle == nullptr || path != path_) {
      usb_check::LoadedPlugin loaded = usb_check::Load(path);
      if (loaded.handle == nullptr) return {std::nullopt, loaded.failure};
      if (plugin_.handle != nullptr) usb_check::Unload(plugin_.handle);
      plugin_ = std::move(loaded);
      path_ = path;
    }
    return {plugin_.check(), {}};
  }

 private:
  std::mutex lock_;
  usb_check::LoadedPlugin plugin_;
  std::string path_;
};

}  // namespace

UsbPortCheckResult CheckForProperUsbPort() {
  static UsbCheckPlugin plugin;
  try {
    return plugin.Check();
  } catch (const std::exception& failure) {
    return {std::nullopt, failure.what()};
  }
}

}  // namespace tiravo::platform
