// A shared library loaded at run time by name or path (dlopen on Linux,
// LoadLibraryW on Windows), for optional libraries that this library must
// not depend on at build or load time. Unloaded when the object goes.
// Any thread; one object is not shared between threads without a lock.
#pragma once

#include <string>
#include <utility>

namespace tiravo::platform {

class LoadableLibrary {
 public:
  LoadableLibrary() = default;
  ~LoadableLibrary() { Unload(); }
  LoadableLibrary(const LoadableLibrary&) = delete;
  LoadableLibrary& operator=(const LoadableLibrary&) = delete;
  // Takes `other`'s library (unloading this one's); `other` is left empty.
  LoadableLibrary(LoadableLibrary&& other) noexcept { *this = std::move(other); }
  LoadableLibrary& operator=(LoadableLibrary&& other) noexcept {
    if (this != &other) {
      Unload();
      handle_ = std::exchange(other.handle_, nullptr);
      path_ = std::move(other.path_);
      other.path_.clear();
    }
    return *this;
  }

  // Loads `path` (a plain name is searched for as the system searches for
  // libraries), unloading what was loaded before. False, with the loader's
  // reason in `failure`, when it cannot be loaded.
  bool Load(const std::string& path, std::string& failure);
  // The address of the exported function `name`; null, with the reason in
  // `failure` (it names the library), when the library has none (or none
  // is loaded).
  void* Symbol(const char* name, std::string& failure) const;
  void Unload();
  // Keeps the library loaded until the process ends, also past this
  // object: for a library that leaves threads of its own running.
  void KeepUntilExit() {
    handle_ = nullptr;
    path_.clear();
  }
  bool IsLoaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
  std::string path_;  // what Load was given, for the reasons
};

}  // namespace tiravo::platform
