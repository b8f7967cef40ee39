// The USB port check plugin on Linux: a shared library opened with dlopen
// (default "libTaskerel.so", found on the loader's search path).
#include <dlfcn.h>

#include "platform/usb_port_check_backend.h"

namespace tiravo::platform::usb_check {
namespace {

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown loader error";
}

}  // namespace

const char* DefaultPluginPath() { return "libTaskerel.so"; }

LoadedPlugin Load(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return {nullptr, nullptr, LoaderError()};
  dlerror();
  void* symbol = dlsym(handle, "CheckForProperUSBPort");
  if (symbol == nullptr) {
    std::string failure = LoaderError();
    dlclose(handle);
    return {nullptr, nullptr, failure};
  }
  return {handle, reinterpret_cast<CheckFunction>(symbol), {}};
}

void Unload(void* handle) { dlclose(handle); }

}  // namespace tiravo::platform::usb_check
