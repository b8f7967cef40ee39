// The tests' own connection to the X server that DISPLAY names; the X11
// tests skip (never fail) when no server answers.
#pragma once

// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
#include <stdlib.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TiravoAPI.h"
#include "eventually.h"
#include "tiravo/sim/simulator.h"
#include "x11_windows.h"

namespace tiravo::test {

// How long the X11 tests wait for the X server, and how often they look.
inline constexpr std::chrono::milliseconds kXServerLimit{5000};
inline constexpr std::chrono::milliseconds kXServerPoll{5};

// The tests look at windows that the library may destroy at any moment, so
// a request about a window can fail (BadWindow); on the tests' own
// connection that is no fault and must not end the process, as Xlib's
// default handler would. Errors on other connections go to that handler.
struct TestConnectionErrors {
  static inline std::atomic<Display*> testDisplay{nullptr};
  static inline XErrorHandler previous = nullptr;
  static inline std::atomic<int> seenOnTestDisplay{0};

  static int Handle(Display* display, XErrorEvent* error) {
    if (display == testDisplay.load()) {
      ++seenOnTestDisplay;
      return 0;
    }
    return previous != nullptr ? previous(display, error) : 0;
  }
  static void Watch(Display* display) {
    static std::once_flag installed;
    std::call_once(installed, [] { previous = XSetErrorHandler(&Handle); });
    testDisplay = display;
  }
};

// The connection and what the tests read through it; a fixture that
// needs another base (the simulator's) holds one too.
class X11Connection {
 public:
  // Opens the connection to the server that DISPLAY names and has the
  // library use X11; false when no server answers.
  bool OpenX11() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return false;
    TestConnectionErrors::Watch(display_);
    setenv("TIRAVO_DISPLAY", "x11", 1);
    return true;
  }

  void CloseX11() {
    if (display_ != nullptr) {
      TestConnectionErrors::testDisplay = nullptr;
      XCloseDisplay(display_);
    }
    display_ = nullptr;
  }

  static constexpr const char* kNoServer =
      "no X display server answers (DISPLAY unset or the server is down); "
      "scripts/with-xvfb runs these tests against Xvfb";

  // Whether `done` becomes true within `limit`, looked at every 5 ms (the
  // tests' bounded poll with the X server's limits).
  static bool Eventually(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = kXServerLimit,
                         std::chrono::milliseconds every = kXServerPoll) {
    return test::Eventually(done, limit, every);
  }

  // The pixels of the rectangle of `drawable` (a window, or the root
  // window for what the screen shows) as the server has them: BGRX rows of
  // width × 4 bytes, the fourth byte 0; all 0 when the server refused.
  std::vector<std::uint8_t> ReadPixels(::Window drawable, int x, int y, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    XImage* image = XGetImage(display_, drawable, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const unsigned long value = XGetPixel(image, column, row);
        std::uint8_t* pixel = pixels.data() + (static_cast<std::size_t>(row) * width + column) * 4;
        pixel[0] = static_cast<std::uint8_t>(value);
        pixel[1] = static_cast<std::uint8_t>(value >> 8);
        pixel[2] = static_cast<std::uint8_t>(value >> 16);
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // The same rectangle from (0, 0) as red, green, blue, alpha rows (alpha
  // 255), the order the PNG writer takes.
  std::vector<std::uint8_t> ReadRgba(::Window drawable, int width, int height) {
    std::vector<std::uint8_t> rgba = ReadPixels(drawable, 0, 0, width, height);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
      std::swap(rgba[i], rgba[i + 2]);
      rgba[i + 3] = 255;
    }
    return rgba;
  }

  // Whether the pointer, moved to (x, y) on the desktop, shows no pixel
  // (read with XFixes; false when the server lacks it).
  bool PointerInvisibleAt(int x, int y) {
    int event = 0;
    int error = 0;
    if (!XFixesQueryExtension(display_, &event, &error)) return false;
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
    XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
    if (cursor == nullptr) return false;
    bool invisible = true;
    for (int i = 0; i < cursor->width * cursor->height; ++i) {
      invisible = invisible && (cursor->pixels[i] >> 24) == 0;  // alpha
    }
    XFree(cursor);
    return invisible;
  }

  // What a window manager sends when a window's close button is clicked.
  void SendCloseRequest(::Window window) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &message);
    XSync(display_, False);
  }

  // The mapped top-level window of that name (the newest when several).
  std::optional<::Window> FindWindowNamed(const std::string& name) {
    return FindMappedWindowNamed(display_, name);
  }

  Display* display_ = nullptr;
};

class X11Test : public ::testing::Test, protected X11Connection {
 protected:
  void SetUp() override {
    if (!OpenX11()) GTEST_SKIP() << kNoServer;
  }
  void TearDown() override { CloseX11(); }
};

// An X11 test with a simulator of its own: the library disconnects and the
// simulator stops before the test's X connection closes.
class X11SimulatorTest : public X11Test {
 protected:
  void TearDown() override {
    tr_Disconnect();
    if (simulator_) simulator_->stop();
    X11Test::TearDown();
  }

  std::unique_ptr<sim::Simulator> simulator_;
};

}  // namespace tiravo::test
