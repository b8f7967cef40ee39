// Keeping a DLL loaded on Windows: a pinned module reference. Code linked
// into TiravoAPI.dll itself (FFmpeg built in statically) needs nothing, and
// pinning it would keep this library from ever unloading.
#include "platform/shared_library.h"

#include <windows.h>

namespace tiravo::platform {
namespace {

// The module that holds `address`; `flags` say what happens to its
// reference count (unchanged, or pinned).
HMODULE ModuleOf(const void* address, DWORD flags) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | flags,
                          static_cast<LPCWSTR>(address), &module)) {
    return nullptr;
  }
  return module;
}

}  // namespace

void KeepLoadedUntilExit(const void* symbol) {
  constexpr DWORD kLookOnly = GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  const HMODULE module = ModuleOf(symbol, kLookOnly);
  const HMODULE own = ModuleOf(reinterpret_cast<const void*>(&KeepLoadedUntilExit), kLookOnly);
  if (module == nullptr || module == own) return;
  ModuleOf(symbol, GET_MODULE_HANDLE_EX_FLAG_PIN);
}

}  // namespace tiravo::platform
