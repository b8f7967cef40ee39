// What the headless window backend lets a test see: every live headless
// window with its rectangle, title, kind, the pixels it was last given and
// whether the pointer is hidden over it; and a close request, as a user's
// click on the close button would give.
//
// Contract: callable from any thread, no lock of the caller held; the
// registry has its own lock. Snapshots are copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace tiravo::platform::headless {

struct WindowSnapshot {
  std::uint64_t id = 0;
  WindowKind kind = WindowKind::kTarget;
  DisplayRect area;
  std::string title;
  bool pointerHidden = false;
  // The window's pixels, BGRX rows of area.width × 4 bytes; all 0 until
  // the first Present.
  std::vector<std::uint8_t> pixels;
  int presentCount = 0;

  // The pixel at (x, y) as 0xRRGGBB.
  std::uint32_t PixelAt(int x, int y) const;
};

// The live windows in the order they were opened.
std::vector<WindowSnapshot> LiveWindows();
std::optional<WindowSnapshot> FindWindow(std::uint64_t id);

// Asks the window to close, as its close button would; false when there is
// no such window. Its next Pump reports the request.
bool RequestClose(std::uint64_t id);

}  // namespace tiravo::platform::headless
