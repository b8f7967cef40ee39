// The library's own windows: target windows (borderless, top-most, covering
// a desktop rectangle exactly, pointer hidden over them) and image windows
// (ordinary captioned windows of a picture's size). The drawing is done
// elsewhere into plain pixel buffers; a window only shows a finished buffer.
//
// Backends: X11 (Xlib; one display connection per window, MIT-SHM for
// presenting when the server is local and offers it) and headless (windows
// render into memory; see headless_windows.h for what tests can read back).
// TIRAVO_DISPLAY chooses the backend as for the displays (displays.h): unset
// or "x11", X11 serves when a display server answers, else headless.
//
// Contract: a window belongs to the thread that opened it. That thread alone
// presents into it, pumps its events and destroys it (by destroying the
// object); other threads reach the window only through that thread (for
// example by setting the `wake` event that Pump watches). No lock of the
// caller is needed by the backends; none of the calls throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/displays.h"
#include "platform/sync.h"

namespace tiravo::platform {

enum class WindowKind {
  kTarget,  // borderless, override-redirect, covering `area`, pointer hidden
  kImage,   // captioned, client area of `area`'s size at its position
};

struct WindowSpec {
  WindowKind kind = WindowKind::kTarget;
  DisplayRect area;   // desktop rectangle of the window's client area
  std::string title;  // caption of image windows, name of target windows
};

// A finished picture: rows top to bottom, 4 bytes per pixel in the order
// blue, green, red, unused; `stride` bytes from one row to the next.
struct FrameView {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// A rectangle in client coordinates of a window.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows `changed` of `frame` (clipped to the window; the whole window when
  // not given). The frame must have the window's size and a stride of at
  // least width × 4; false when it does not (nothing is shown). Returns
  // once the pixels have been handed to the display server.
  bool Present(const FrameView& frame, std::optional<PixelRect> changed = std::nullopt);
  // Shows the `changed` rectangles of `frame` (each clipped to the window)
  // as one presentation: each one is handed over on its own, so that two
  // small areas far apart cost two small transfers rather than the one
  // rectangle around both. The same checks and result as above, and false
  // (nothing shown) for more than kMostPresentedRects rectangles.
  static constexpr std::size_t kMostPresentedRects = 4;
  bool Present(const FrameView& frame, std::span<const PixelRect> changed);

  // Handles the window's pending events (repainting what the server lost),
  // waiting up to `timeoutMs` for one when none is pending; returns early
  // when `wake` (may be null) is set, without consuming it. True when the
  // user asked to close the window (an image window's close button, a close
  // request sent to a target window); each request is reported once. The
  // window stays until it is destroyed. Also true, at this and every later
  // call, once the window is lost: destroyed by another client of the
  // display server, or its connection to the server ended (X11); the
  // owner ends it as a closed window.
  bool Pump(int timeoutMs, const Event* wake = nullptr);

  // The backend's handle of the window (the X window id; the headless
  // registry's id), for tests and logs.
  virtual std::uint64_t Id() const = 0;
  const WindowSpec& spec() const { return spec_; }

 protected:
  explicit Window(WindowSpec spec) : spec_(std::move(spec)) {}

  // Each of `changed` (at least one) is inside the window and not empty;
  // the frame fits.
  virtual void PresentRects(const FrameView& frame, std::span<const PixelRect> changed) = 0;
  virtual bool PumpEvents(int timeoutMs, const Event* wake) = 0;

  // Copies `rect` of `frame` into the same place of a BGRX picture of the
  // window's size whose rows are `targetStride` bytes apart.
  static void CopyRect(const FrameView& frame, const PixelRect& rect, std::uint8_t* target,
                       std::size_t targetStride);

 private:
  WindowSpec spec_;
};

// Opens a window on the backend that TIRAVO_DISPLAY chooses; null when the
// area is not usable or the window cannot be created.
std::unique_ptr<Window> OpenWindow(const WindowSpec& spec);

// The backends, for the choice above and for tests. The X11 one gives
// nothing when no display server answers (or the library was built without
// X11), and a null window when the server refused the window.
std::unique_ptr<Window> OpenHeadlessWindow(const WindowSpec& spec);
std::optional<std::unique_ptr<Window>> OpenX11Window(const WindowSpec& spec);
#ifdef _WIN32
// The Windows backend (Win32 windows shown with StretchDIBits), which serves
// there in place of X11; null when the window cannot be created.
std::unique_ptr<Window> OpenWin32Window(const WindowSpec& spec);
#endif

}  // namespace tiravo::platform
