// The USB port check plugin, loaded at the first check and kept while the
// configured path stays the same; the platform loads and unloads it.
#include "platform/usb_port_check.h"

#include <cstdlib>
#include <exception>

#include "platform/usb_port_check_backend.h"

namespace tiravo::platform {
namespace {

std::string PluginPath() {
  const char* path = std::getenv("TIRAVO_USB_CHECK_LIBRARY");
  return (path != nullptr && path[0] != '\0') ? path : usb_check::DefaultPluginPath();
}

}  // namespace

UsbPortCheck::~UsbPortCheck() {
  if (handle_ != nullptr) usb_check::Unload(handle_);
}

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
  if (handle_ == nullptr || path != path_) {
    usb_check::LoadedPlugin loaded = usb_check::Load(path);
    if (loaded.handle == nullptr) return {std::nullopt, loaded.failure};
    if (handle_ != nullptr) usb_check::Unload(handle_);
    handle_ = loaded.handle;
    check_ = loaded.check;
    path_ = path;
  }
  return {check_(), {}};
}

}  // namespace tiravo::platform
