// Libraries loaded at run time on Linux: dlopen with the loader's search
// path for plain names.
#include "platform/loadable_library.h"

#include <dlfcn.h>

namespace tiravo::platform {
namespace {

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown loader error";
}

}  // namespace

bool LoadableLibrary::Load(const std::string& path, std::string& failure) {
  Unload();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    failure = LoaderError();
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
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr) failure = LoaderError();
  return symbol;
}

void LoadableLibrary::Unload() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

}  // namespace tiravo::platform
