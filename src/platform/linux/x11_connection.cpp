#include "platform/linux/x11_connection.h"

#ifdef TIRAVO_HAVE_X11
#include <mutex>

#ifdef TIRAVO_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#ifdef TIRAVO_HAVE_XSHM
#include <X11/extensions/XShm.h>
#endif
#ifdef TIRAVO_HAVE_XI
#include <X11/extensions/XInput2.h>
#endif

namespace tiravo::platform {
namespace {

std::mutex extensionsLock;
bool extensionsKnown = false;

void MakeExtensionsKnown(Display* display) {
#ifdef TIRAVO_HAVE_XRANDR
  int randrEvent = 0;
  int randrError = 0;
  XRRQueryExtension(display, &randrEvent, &randrError);
#endif
#ifdef TIRAVO_HAVE_XSHM
  XShmQueryExtension(display);
#endif
#ifdef TIRAVO_HAVE_XI
  int opcode = 0;
  int event = 0;
  int error = 0;
  if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
    int major = 2;
    int minor = 0;
    XIQueryVersion(display, &major, &minor);
  }
#endif
  (void)display;
}

}  // namespace

Display* OpenX11Connection() {
  {
    std::lock_guard guard(extensionsLock);
    if (!extensionsKnown) {
      // Its own connection, so that the records outlive none of the callers'.
      Display* first = XOpenDisplay(nullptr);
      if (first == nullptr) return nullptr;
      MakeExtensionsKnown(first);
      XCloseDisplay(first);
      extensionsKnown = true;
    }
  }
  return XOpenDisplay(nullptr);
}

}  // namespace tiravo::platform
#endif
