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

#include "eventually.h"

namespace tiravo::test {

// How long the X11 tests wait for the X server, and how often they look.
inline constexpr std::chrono::milliseconds kXServerLimit{5000};
inline constexpr std::chrono::milliseconds kXServerPoll{5};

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

  Display* display_ = nullptr;
};

}  // namespace tiravo::test
