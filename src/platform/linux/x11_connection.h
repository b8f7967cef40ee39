// Opening the library's connections to the X server (windows, the
// keyboard, display readings), each used by one thread.
#pragma once

#ifdef TIRAVO_HAVE_X11
#include <X11/Xlib.h>

namespace tiravo::platform {

// A new connection to the X server that DISPLAY names, or null. Before the
// first connection that opens, the X extensions the library uses (XRandR,
// MIT-SHM, XInput2) are made known to Xlib on one thread: their libraries
// create a record per process, unlocked, at the first use, and threads that
// do that at once lose one record and can corrupt the other's display list.
Display* OpenX11Connection();

}  // namespace tiravo::platform
#endif
