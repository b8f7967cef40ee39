// Shared libraries that this library loads with it.
#pragma once

namespace tiravo::platform {

// Keeps the shared library that holds `symbol` loaded until the process
// ends, also after this library is unloaded. For dependencies that allocate
// when they are loaded and never free it: unloading and loading them again
// with this library would lose that memory at every cycle of a caller that
// loads and unloads us. Nothing happens when the library cannot be found.
void KeepLoadedUntilExit(const void* symbol);

}  // namespace tiravo::platform
