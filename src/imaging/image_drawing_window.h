// An image window: an ordinary captioned window of a picture's size that
// shows the newest picture handed to it, owned by the thread that runs it.
// Producers on other threads never draw: they hand a converted copy of a
// picture to the window (one picture slot per window) and wake its thread,
// which presents it. The window ends when the user closes it, when close()
// is called, or when the stop event given to createAndRun is set.
//
// Lifecycle: closed -> open (set by the owner before it starts the thread)
// -> shown (the window exists) -> closed (the thread clears `open`). A new
// thread can show the window again after that.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TiravoAPI.h"
#include "drawing/image_window_picture.h"
#include "drawing/pixel_buffer.h"
#include "log/api_logger.h"
#include "platform/sync.h"

namespace tiravo {

// Result codes that stay inside the library.
inline constexpr int RC_WINDOW_MESSAGE_FAILED = 1001;
inline constexpr int RC_WINDOW_NOT_CREATED = 1011;

class ImageDrawingWindow {
 public:
  // Kept for the window's owner; the window code writes no debug lines.
  void setLogger(ApiLogger* logger, int debugFlag);
  // Title (80 characters at most), style and the layout of the pictures
  // handed to showPicture (ImageSourceMode). Returns 1.
  int init(std::string_view title, int decorated, int sourceMode);
  // As init, with the window's position and picture size; lets a waiting
  // createAndRun() go on. Returns 1.
  int setup(std::string_view title, int x, int y, int width, int height, int decorated,
            int sourceMode);

  // The size of the pictures a stream hands to showPicture, once its first
  // header has told it; lets a waiting createAndRun() go on, as setup does.
  // A window that is shown keeps the size it was created with and shows
  // pictures of another size 1:1 at its top left.
  void setPictureSize(int width, int height);

  // On the window's thread: waits for setup (or `stop`), creates the window
  // and runs it until it is closed. RC_WINDOW_NOT_CREATED when no window
  // could be created, else 0. `open` is clear when it returns.
  int createAndRun(platform::Event& stop);
  // As above without waiting for setup, showing `pixels` (byteCount bytes
  // in the set-up's layout and size) as soon as the window exists.
  int createAndRun(const std::uint8_t* pixels, std::size_t byteCount, platform::Event& stop);

  // Hands a picture of the set-up's size and layout to the window. 0 when
  // the window is not open, RC_WINDOW_MESSAGE_FAILED when it is open but
  // does not exist (yet) or the picture is short, else 1.
  int showPicture(const std::uint8_t* pixels, std::size_t byteCount);
  // Hands a 24-bit picture (blue, green, red) of its own size to the window
  // with the left-eye gaze point of `overlay` marked as a blue disc (none
  // when the point is not positive on both axes). Results as showPicture.
  int showPicture24(int width, int height, const std::uint8_t* pixels, std::size_t byteCount,
                    const GazeSampleStruct& overlay);
  // Asks the window to close, as its close button does; a window still
  // being created closes as soon as it exists. RC_WINDOW_MESSAGE_FAILED
  // when there is no window, else 1.
  int close();

  bool isOpen() const { return open_; }
  void setOpen();
  void clearOpen() { open_ = false; }
  // Sets `open` unless it is set; true when this call set it.
  bool trySetOpen();

 private:
  int Run(std::optional<PixelBuffer> first, platform::Event& stop);
  // Converts a picture of the set-up's size and layout; empty when short.
  PixelBuffer Convert(const std::uint8_t* pixels, std::size_t byteCount);
  // Puts a converted picture into the slot and wakes the window's thread.
  int Post(PixelBuffer picture);

  platform::CriticalSection lock_;  // guards everything below but the atomics
  std::string title_;
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  int decorated_ = 1;
  int sourceMode_ = kSource24Bit;
  ApiLogger* logger_ = nullptr;
  int debugFlag_ = 0;
  std::optional<PixelBuffer> pending_;  // the picture slot

  platform::Event readyEvent_{platform::ResetMode::kManual};
  platform::Event wake_{platform::ResetMode::kAuto};
  std::atomic<bool> open_{false};
  std::atomic<bool> exists_{false};
  std::atomic<bool> closeRequested_{false};
};

}  // namespace tiravo
