#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "TiravoAPI.h"
#include "log_file.h"
#include "temp_dir.h"

namespace {

struct Library {
  Library() : handle(dlopen(TIRAVO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
  template <class F>
  F* Get(const char* name) {
    return reinterpret_cast<F*>(dlsym(handle, name));
  }
  void* handle;
};

bool IsLoaded() {
  void* handle = dlopen(TIRAVO_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Leaks across the cycles show up in the LeakSanitizer report of the
// sanitized build; here each cycle also proves the library really goes.
TEST(LoadUnloadThreads, HundredCyclesWithALogFileOpen) {
  tiravo::test::TempDir dir;
  for (int cycle = 0; cycle < 100; ++cycle) {
    {
      Library library;
      ASSERT_NE(library.handle, nullptr) << dlerror();
      auto log = library.Get<int(const char*)>("tr_Log");
      auto open = library.Get<int(int, const char*)>("tr_SetLogger");
      ASSERT_NE(log, nullptr);
      ASSERT_NE(open, nullptr);
      const std::string path = dir.File("cycle.log");
      ASSERT_EQ(open(31, path.c_str()), RC_SUCCESS);
      ASSERT_EQ(log("cycle"), RC_SUCCESS);
    }
    ASSERT_FALSE(IsLoaded()) << "cycle " << cycle << ": dlclose left the library loaded";
  }
}

TEST(LoadUnloadThreads, FreshLoadStartsClosed) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto log = library.Get<int(const char*)>("tr_Log");
  EXPECT_EQ(log("x"), RC_LOG_NOT_OPENED);
}

}  // namespace
