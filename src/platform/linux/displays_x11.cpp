// The X11 displays: the monitors that XRandR reports, the primary one
// first. Built only when the X11 and XRandR libraries were found.
#include "platform/displays.h"
#include "platform/linux/x11_connection.h"

#ifdef TIRAVO_HAVE_XRANDR
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <mutex>
#endif

namespace tiravo::platform {

#ifdef TIRAVO_HAVE_XRANDR

namespace {

// One connection for every reading, opened at the first and kept: closing
// a connection that had asked XRandR for the monitors, while the library's
// other threads used connections of their own (the keyboard's), was seen to
// corrupt the heap (a block freed by the close was written to later), so
// readings do not open and close one each. A connection that has ended
// (the server went) is left as it is, open, and a new one serves.
std::mutex readingLock;
X11Client* readingConnection = nullptr;  // guarded by readingLock

}  // namespace

std::optional<DisplayList> ReadX11Displays() {
  std::lock_guard guard(readingLock);
  const QuietBrokenPipe quiet;
  if (readingConnection != nullptr && readingConnection->Broken()) readingConnection = nullptr;
  if (readingConnection == nullptr) readingConnection = X11Client::Open().release();
  if (readingConnection == nullptr) return std::nullopt;
  Display* display = readingConnection->display();
  DisplayList displays;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  // The connection ended during the reading: what it gave is not the screen's.
  if (readingConnection->Broken()) {
    if (monitors != nullptr) XRRFreeMonitors(monitors);
    return std::nullopt;
  }
  if (monitors != nullptr && count > 0) {
    // The primary monitor; the first one listed when none is marked.
    int primary = 0;
    for (int i = 0; i < count; ++i) {
      if (monitors[i].primary) {
        primary = i;
        break;
      }
    }
    auto rect = [](const XRRMonitorInfo& m) { return DisplayRect{m.width, m.height, m.x, m.y}; };
    displays.primary = rect(monitors[primary]);
    for (int i = 0; i < count; ++i) {
      if (i == primary) continue;
      displays.secondary = rect(monitors[i]);
      break;
    }
  } else {
    // No RandR monitors (an old server): the default screen.
    const int screen = DefaultScreen(display);
    displays.primary = {DisplayWidth(display, screen), DisplayHeight(display, screen), 0, 0};
  }
  if (monitors != nullptr) XRRFreeMonitors(monitors);
  return displays;
}

#else

std::optional<DisplayList> ReadX11Displays() { return std::nullopt; }

#endif

}  // namespace tiravo::platform
