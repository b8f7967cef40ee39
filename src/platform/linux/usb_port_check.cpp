#include "platform/usb_port_check.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace tiravo::platform {
namespace {

using CheckFunction = int (*)();

constexpr const char* kDefaultPluginPath = "libTaskerel.so";

std::string PluginPath() {
  const char* path = std::getenv("TIRAVO_USB_CHECK_LIBRARY");
  return (path != nullptr && path[0] != '\0') ? path : kDefaultPluginPath;
}

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown loader error";
}

// The loaded plugin: loaded at the first check, kept while the configured
// path stays the same, replaced when it changes.
class UsbCheckPlugin {
 public:
  ~UsbCheckPlugin() {
    if (handle_ != nullptr) dlclose(handle_);
  }

  UsbPortCheckResult Check() {
    std::lock_guard<std::mutex> hold(lock_);
    const std::string path = PluginPath();
    if (handle_ == nullptr || path != path_) {
      if (std::string failure = Load(path); !failure.empty()) return {std::nullopt, failure};
    }
    return {check_(), {}};
  }

 private:
  // Empty on success, else the reason.
  std::string Load(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return LoaderError();
    dlerror();
    void* symbol = dlsym(handle, "CheckForProperUSBPort");
    if (symbol == nullptr) {
      std::string failure = LoaderError();
      dlclose(handle);
      return failure;
    }
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = handle;
    path_ = path;
    check_ = reinterpret_cast<CheckFunction>(symbol);
    return {};
  }

  std::mutex lock_;
  void* handle_ = nullptr;
  std::string path_;
  CheckFunction check_ = nullptr;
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
