// The tests' own connection to the X server that DISPLAY names; the X11
// tests skip (never fail) when no server answers.
#pragma once

// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
#include <stdlib.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tiravo::test {

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
      GTEST_SKIP() << "no X display server answers (DISPLAY unset or the server is down); "
                      "scripts/with-xvfb runs these tests against Xvfb";
    }
    setenv("TIRAVO_DISPLAY", "x11", 1);
  }

  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Whether `done` becomes true within `limit`, looked at every 5 ms.
  static bool Eventually(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  Display* display_ = nullptr;
};

}  // namespace tiravo::test
