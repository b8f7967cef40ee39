// Worker threads on Windows: std::thread (the posix thread model of
// mingw-w64), named with SetThreadDescription where the system has it.
//
// Unloading: a thread runs the library's code, so the library must stay
// mapped while one runs. Each thread therefore holds a reference to the
// library's module from its start until it has been joined; the reference
// is given back by a short thread of its own that calls
// FreeLibraryAndExitThread, so that no code of the library runs after the
// last reference is gone. A caller's FreeLibrary while connected thus does
// not unload the library: the connection goes on until it ends (disconnect
// or loss of the server), its threads end and are joined, and the last
// reference unloads the library then, with no thread of it left. DllMain
// never waits for a thread (a thread's end needs the loader lock that
// DllMain holds). When the process ends, the system has already ended every
// other thread before DllMain runs; the threads are then let go, not joined.
#include "platform/thread.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/module.h"

namespace tiravo::platform {
namespace {

thread_local bool onWorkerThread = false;

void NameThisThread(const std::string& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto setDescription = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (setDescription == nullptr) return;
  std::wstring wide(name.begin(), name.end());
  setDescription(GetCurrentThread(), wide.c_str());
}

DWORD WINAPI ReleaseModuleAndExit(void* module) {
  FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

// Gives back a reference taken by HoldThisModule, from a thread that ends
// inside the system's code.
void ReleaseModuleLater(HMODULE module) {
  if (module == nullptr) return;
  HANDLE thread = CreateThread(nullptr, 0, ReleaseModuleAndExit, module, 0, nullptr);
  if (thread != nullptr) {
    CloseHandle(thread);
  } else {
    FreeLibrary(module);  // not the last reference: this caller runs in the library
  }
}

}  // namespace

bool OnWorkerThread() { return onWorkerThread; }

void WorkerThread::Start(const char* name, std::function<void()> body) {
  Join();
  name_ = name;
  HMODULE module = HoldThisModule();
  try {
    thread_ = std::thread([threadName = name_, body = std::move(body)] {
      NameThisThread(threadName);
      onWorkerThread = true;
      body();
    });
  } catch (...) {
    ReleaseModuleLater(module);
    throw;
  }
  module_ = module;
}

bool WorkerThread::Join() {
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return false;
  if (ProcessIsEnding()) {
    // Ended by the system already; its reference goes with the process.
    thread_.detach();
    return false;
  }
  thread_.join();
  ReleaseModuleLater(static_cast<HMODULE>(module_));
  module_ = nullptr;
  return true;
}

}  // namespace tiravo::platform
