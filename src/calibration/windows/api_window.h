// The common target window of calibration and validation: a borderless,
// top-most window covering the calibration area, filled with the set-up's
// background grey and showing one target. The window lives on the thread
// that runs RunApiWindow (a visualisation thread); the receive thread moves
// the target with SetTarget and ends the window with CloseApiWindow, both
// of which only hand the change over and wake the window's thread.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "TiravoAPI.h"
#include "drawing/pixel_buffer.h"
#include "drawing/target_animation.h"
#include "log/debug_categories.h"
#include "platform/displays.h"
#include "platform/sync.h"
#include "platform/window_system.h"

namespace tiravo {

// The window could not be created (the thread then ends as after a close).
inline constexpr int kWindowNotCreated = 1011;
// CloseApiWindow when there was no window to close.
inline constexpr int kNoWindowToClose = 2;

// What the window draws: the set-up's target look, the desktop rectangle
// it covers and the target, in pixels of that rectangle.
struct ApiWindowContent {
  CalibrationSetupStruct setup{};
  platform::DisplayRect area;
  CalibPointStruct target{0, 0, 0};
};

class ApiWindow {
 public:
  // `category`: the debug category of the window's log lines.
  ApiWindow(std::string title, DebugFlag DebugCategories::*category)
      : title_(std::move(title)), category_(category) {}

  // Opens the window with `content` and shows it until CloseApiWindow, the
  // user's close or the end of the connection; runs on the calling thread.
  // When `runGoesOn` says the run has already ended, no window is opened.
  // RC_SUCCESS, or kWindowNotCreated.
  int RunApiWindow(const ApiWindowContent& content, bool (*runGoesOn)());

  // Moves the target (drawn by the window's thread at its next wake-up);
  // false when no window is being shown.
  bool SetTarget(CalibPointStruct target);
  CalibPointStruct Target();

  // Asks the shown window to close and logs `line`: 1, or kNoWindowToClose.
  int CloseApiWindow(std::string_view line);

  // Moves the target to `to` in the animation's steps, one every
  // kTargetStepDelayMs, from `from`; stops early when the window goes.
  void Animate(TargetPosition from, CalibPointStruct to);

  // How many times a frame was allocated for the window: once, and again
  // only when the calibration area's size changes.
  int FrameAllocations() const { return frameAllocations_; }

 protected:
  // A line in the window's debug category.
  void Log(std::string_view text);
  // What a window on the calibration area shows: the stored set-up and
  // `target`; nothing when the area is not usable.
  static std::optional<ApiWindowContent> ContentOnCalibrationArea(CalibPointStruct target);

 private:
  void ShowUntilClosed(platform::Window& window, const ApiWindowContent& content);
  // The frame for a window on `area`, the kept one when it fits.
  PixelBuffer& FrameFor(const platform::DisplayRect& area);

  std::string title_;
  DebugFlag DebugCategories::*category_;
  std::mutex lock_;
  ApiWindowContent content_;
  bool shown_ = false;           // from RunApiWindow's start to its end
  bool closeRequested_ = false;  // CloseApiWindow since the start
  bool targetMoved_ = false;     // a target not yet drawn
  platform::Event wake_{platform::ResetMode::kAuto};
  // The frame the window draws into, kept from one showing to the next: it
  // has a display's size, and one made anew on each visualisation thread
  // would stay in that short-lived thread's malloc arena once freed, so
  // that the process grew with every calibration. Used by the window's
  // thread alone (one showing at a time).
  PixelBuffer frame_;
  std::atomic<int> frameAllocations_{0};
};

}  // namespace tiravo
