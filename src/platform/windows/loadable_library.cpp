// Libraries loaded at run time on Windows: LoadLibraryW, with the system's
// DLL search order for plain names.
#include "platform/loadable_library.h"

#include <windows.h>

#include "platform/thread.h"
#include "platform/windows/text.h"

namespace tiravo::platform {
namespace {

std::string LoaderError(const std::string& what) {
  return what + ": error " + std::to_string(GetLastError());
}

}  // namespace

bool LoadableLibrary::Load(const std::string& path, std::string& failure) {
  Unload();
  handle_ = LoadLibraryW(WidenText(path).c_str());
  if (handle_ == nullptr) {
    failure = LoaderError(path);
    return false;
  }
  path_ = path;
  return true;
}

void* LoadableLibrary::Symbol(const char* name, std::string& failure) const {
  if (handle_ == nullptr) {
    failure = "no library loaded";
    return nullptr;
  }
  const FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle_), name);
  // GetLastError names neither the library nor the function: the caller
  // knows the function it asked for.
  if (symbol == nullptr) failure = LoaderError(path_);
  return reinterpret_cast<void*>(symbol);
}

void LoadableLibrary::Unload() {
  // Not at process end: the system may have unloaded the library already.
  if (handle_ != nullptr && !ProcessIsEnding()) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
  path_.clear();
}

}  // namespace tiravo::platform
