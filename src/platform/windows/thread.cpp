// Worker threads on Windows: std::thread (the posix thread model of
// mingw-w64), named with SetThreadDescription where the system has it.
//
// Unloading: a thread runs the library's code, so the library must stay
// mapped while one runs. Each thread therefore holds a reference to the
// library's module from its start until it has ended completely: as its
// last act it starts a short thread that waits for it to end and then gives
// the reference back with FreeLibraryAndExitThread, so that no code of the
// library runs after the last reference is gone. A caller's FreeLibrary
// while connected thus does not unload the library: the connection goes on
// until it ends (tr_Disconnect, or the loss of the server), its threads end,
// and the last of them unloads the library, with no thread of it left.
// DllMain never waits for a thread (a thread's end needs the loader lock
// that DllMain holds); the threads that unloading joins have all ended.
// When the process ends, the system has ended every other thread before
// DllMain runs; the threads are then let go, not joined.
#include "platform/thread.h"

#include <windows.h>

#include <new>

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

struct PendingRelease {
  HANDLE thread;   // the worker thread, which must have ended first
  HMODULE module;  // the reference it held
};

DWORD WINAPI ReleaseWhenEnded(void* argument) {
  const PendingRelease release = *static_cast<PendingRelease*>(argument);
  delete static_cast<PendingRelease*>(argument);
  WaitForSingleObject(release.thread, INFINITE);
  CloseHandle(release.thread);
  FreeLibraryAndExitThread(release.module, 0);
}

// Run by a worker thread as its last act: its reference goes once it has
// ended. Without a thread to do that, the reference stays (the library is
// then never unloaded, which is safe).
void ReleaseModuleAfterThisThread(HMODULE module) {
  if (module == nullptr) return;
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                       SYNCHRONIZE, FALSE, 0)) {
    return;
  }
  auto* release = new (std::nothrow) PendingRelease{self, module};
  HANDLE releaser = release != nullptr
                        ? CreateThread(nullptr, 0, ReleaseWhenEnded, release, 0, nullptr)
                        : nullptr;
  if (releaser == nullptr) {
    delete release;
    CloseHandle(self);
    return;
  }
  CloseHandle(releaser);
}

}  // namespace

bool OnWorkerThread() { return onWorkerThread; }

void WorkerThread::Start(const char* name, std::function<void()> body) {
  Join();
  name_ = name;
  const HMODULE module = HoldThisModule();
  try {
    thread_ = std::thread([threadName = name_, body = std::move(body), module] {
      NameThisThread(threadName);
      onWorkerThread = true;
      body();
      ReleaseModuleAfterThisThread(module);
    });
  } catch (...) {
    if (module != nullptr) FreeLibrary(module);  // the caller runs in the library: not the last
    throw;
  }
}

bool WorkerThread::Join() {
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return false;
  if (ProcessIsEnding()) {
    // Ended by the system already.
    thread_.detach();
    return false;
  }
  thread_.join();
  return true;
}

}  // namespace tiravo::platform
