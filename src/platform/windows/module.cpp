// DllMain and the library's module. The library's state is built and torn
// down by the C++ run time's static objects (core/library.cpp), which
// mingw-w64 runs from its own entry point around DllMain: construction
// before DllMain's DLL_PROCESS_ATTACH, destruction after its
// DLL_PROCESS_DETACH. DllMain itself only notes whether the process is
// ending, so that the destruction neither joins nor locks against threads
// that the system has already ended. How threads end when the library is
// freed while connected is explained in thread.cpp: they keep it loaded.
#include "platform/windows/module.h"

#include <atomic>

#include "platform/thread.h"

namespace tiravo::platform {
namespace {

std::atomic<bool> processEnding{false};

}  // namespace

bool ProcessIsEnding() { return processEnding.load(); }

HMODULE HoldThisModule() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&HoldThisModule), &module)) {
    return nullptr;
  }
  return module;
}

}  // namespace tiravo::platform

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // A non-null `reserved` at detach: the process ends (ExitProcess), and
  // every other thread is gone. Null: FreeLibrary, with no thread of the
  // library left (each holds a reference while it runs).
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) {
    tiravo::platform::processEnding.store(true);
  }
  return TRUE;
}
