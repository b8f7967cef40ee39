// The USB port check on Windows: TIRAVO_USB_CHECK_LIBRARY (default
// "Taskerel.dll", found on the system's DLL search path) is loaded at the
// first check with LoadLibraryW and kept while the path stays the same;
// CheckForProperUSBPort takes no arguments, so its calling convention does
// not matter.
#include "platform/usb_port_check.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>

#include "platform/thread.h"
#include "platform/windows/text.h"

namespace tiravo::platform {
namespace {

using CheckFunction = int (*)();

constexpr const char* kDefaultPluginPath = "Taskerel.dll";

std::string PluginPath() {
  const char* path = std::getenv("TIRAVO_USB_CHECK_LIBRARY");
  return (path != nullptr && path[0] != '\0') ? path : kDefaultPluginPath;
}

std::string LoaderError(const std::string& path) {
  return path + ": error " + std::to_string(GetLastError());
}

class UsbCheckPlugin {
 public:
  ~UsbCheckPlugin() {
    // Freed only when the library itself is freed, never at process end
    // (the plugin may have been unloaded by the system already).
    if (module_ != nullptr && !ProcessIsEnding()) FreeLibrary(module_);
  }

  UsbPortCheckResult Check() {
    std::lock_guard<std::mutex> hold(lock_);
    const std::string path = PluginPath();
    if (module_ == nullptr || path != path_) {
      if (std::string failure = Load(path); !failure.empty()) return {std::nullopt, failure};
    }
    return {check_(), {}};
  }

 private:
  std::string Load(const std::string& path) {
    const HMODULE module = LoadLibraryW(WidenText(path).c_str());
    if (module == nullptr) return LoaderError(path);
    const FARPROC symbol = GetProcAddress(module, "CheckForProperUSBPort");
    if (symbol == nullptr) {
      std::string failure = LoaderError(path);
      FreeLibrary(module);
      return failure;
    }
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = module;
    path_ = path;
    check_ = reinterpret_cast<CheckFunction>(reinterpret_cast<void*>(symbol));
    return {};
  }

  std::mutex lock_;
  HMODULE module_ = nullptr;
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
