// The mouse gaze: on an X display, the simulated person looks where the
// pointer is, and the mouse buttons close or lose eyes while held (left:
// both eyes closed, a blink; middle: the left eye lost; right: the right eye
// lost), so that a gaze-contingent experiment can be developed without a
// tracker. The pointer is read on a thread of its own, every 2 ms; the
// simulator's frames take the newest reading and never wait for the display.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "tiravo/sim/types.h"

namespace tiravo::sim::program {

class MouseGaze {
 public:
  virtual ~MouseGaze() = default;
  // Where the eyes look now: the pointer's position on the display's screen,
  // in pixels from its top left corner; both eyes lost while the pointer is
  // on another screen of the display.
  virtual LiveGaze now() const = 0;
  // The display's name, for the start line.
  virtual std::string displayName() const = 0;
};

// Opens the display that DISPLAY names; why not when it cannot (no display,
// or a simulator built without X11).
std::variant<std::unique_ptr<MouseGaze>, std::string> openMouseGaze();

}  // namespace tiravo::sim::program
