// The USB port check plugin on Windows: a DLL loaded with LoadLibraryW
// (default "Taskerel.dll", found on the system's DLL search path).
// CheckForProperUSBPort takes no arguments, so its calling convention does
// not matter.
#include <windows.h>

#include "platform/thread.h"
#include "platform/usb_port_check_backend.h"
#include "platform/windows/text.h"

namespace tiravo::platform::usb_check {
namespace {

std::string LoaderError(const std::string& path) {
  return path + ": error " + std::to_string(GetLastError());
}

}  // namespace

const char* DefaultPluginPath() { return "Taskerel.dll"; }

LoadedPlugin Load(const std::string& path) {
  const HMODULE module = LoadLibraryW(WidenText(path).c_str());
  if (module == nullptr) return {nullptr, nullptr, LoaderError(path)};
  const FARPROC symbol = GetProcAddress(module, "CheckForProperUSBPort");
  if (symbol == nullptr) {
    std::string failure = LoaderError(path);
    FreeLibrary(module);
    return {nullptr, nullptr, failure};
  }
  return {module, reinterpret_cast<CheckFunction>(reinterpret_cast<void*>(symbol)), {}};
}

void Unload(void* handle) {
  // Not at process end: the system may have unloaded the plugin already.
  if (!ProcessIsEnding()) FreeLibrary(static_cast<HMODULE>(handle));
}

}  // namespace tiravo::platform::usb_check
