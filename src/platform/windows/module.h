// The library's own module (TiravoAPI.dll) and its load and unload.
#pragma once

#include <windows.h>

namespace tiravo::platform {

// Takes a reference to the library's module, so that it stays loaded until
// the reference is given back (FreeLibrary); null when that failed.
HMODULE HoldThisModule();

}  // namespace tiravo::platform
