// The displays of the desktop: the primary one and, when there is one, the
// secondary one, each with its size and its position on the desktop.
//
// Backends: X11 (XRandR monitors; the primary output first, the next
// monitor second) and headless (a list given in TIRAVO_HEADLESS_DISPLAYS as
// "1920x1080+0+0,1280x1024+1920+0", primary first; one 1920x1080 primary
// display when the variable is unset or malformed). TIRAVO_DISPLAY chooses
// the backend: "x11" or "headless"; unset, X11 serves when a display server
// answers, else headless. An X11 choice without a reachable display server
// also falls back to headless, so a caller always gets a primary display.
//
// Contract: called from caller threads (and once when the library is
// loaded), no lock held, never throws; each call reads the displays anew.
#pragma once

#include <optional>
#include <string_view>

namespace tiravo::platform {

// A display's size and desktop position; width and height 0: no display.
struct DisplayRect {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;

  bool IsUsable() const { return width > 0 && height > 0; }
};

struct DisplayList {
  DisplayRect primary;
  DisplayRect secondary;  // all 0 when there is no second display
};

// The displays, from the backend that TIRAVO_DISPLAY chooses.
DisplayList ReadDisplays();

// True when TIRAVO_DISPLAY is "headless": the display, window and keyboard
// backends then do not try X11 at all.
bool HeadlessChosen();

// The headless backend's displays from a TIRAVO_HEADLESS_DISPLAYS text:
// comma-separated "<width>x<height>+<x>+<y>" entries (x and y may be
// negative, written "+-10" or "-10"); the first is the primary display, the
// second the secondary one, later ones are not used. A malformed text or
// one without a usable first entry gives the default 1920x1080 primary.
DisplayList ParseHeadlessDisplays(std::string_view text);

// The X11 backend: nothing when no display server answers (or the library
// was built without X11).
std::optional<DisplayList> ReadX11Displays();

// At unload, once the library's windows and keyboard have gone: gives the
// display server's client library back what the library changed in it for
// the whole process (the X11 backend's error handlers, so that none points
// into an unloaded library). The X11 part alone: nothing without X11.
void ReleaseDisplayServer();
void RestoreX11ErrorHandlers();

#ifdef _WIN32
// The Windows backend, which serves there in place of X11: nothing when no
// primary display is attached to the desktop.
std::optional<DisplayList> ReadWin32Displays();
#endif

}  // namespace tiravo::platform
