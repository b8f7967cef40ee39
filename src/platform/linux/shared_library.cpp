#include "platform/shared_library.h"

#include <dlfcn.h>

namespace tiravo::platform {

void KeepLoadedUntilExit(const void* symbol) {
  Dl_info info{};
  if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return;
  // Already loaded: RTLD_NOLOAD only marks it, RTLD_NODELETE keeps it.
  dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace tiravo::platform
