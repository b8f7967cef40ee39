// Finding the library's windows on an X server from a connection of the
// test's (or benchmark's) own: header only, for programs that link Xlib.
#pragma once

// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <optional>
#include <string>

namespace tiravo::test {

// The mapped top-level window of that name (the newest when several), or
// nothing. Requests about windows that go meanwhile may fail: the caller's
// connection needs an error handler that lets that pass.
inline std::optional<::Window> FindMappedWindowNamed(Display* display, const std::string& name) {
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return std::nullopt;
  }
  std::optional<::Window> found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    char* title = nullptr;
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && XFetchName(display, children[i], &title)) {
      if (title != nullptr && name == title) found = children[i];
      if (title != nullptr) XFree(title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace tiravo::test
