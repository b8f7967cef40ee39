/*
 * Runs an image window on one thread and lets other threads feed it. Producers convert their
 * bytes, move the result into the single slot under the lock and set wake_; the loop in Run
 * empties the slot under the same lock and draws after releasing it. open_, exists_ and
 * closeRequested_ are atomics, read without the lock. open_ is to be set before createAndRun,
 * since pictures are turned away without it, and each way out of createAndRun clears it.
 */
#include "imaging/image_drawing_window.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/window_system.h"

namespace tiravo {
namespace {

constexpr std::size_t kMaxTitleLength = 80;
// How often a shown window looks at its stop event between events.
constexpr int kPumpIntervalMs = 50;

// Shows the picture 1:1 at the top left of the window. A picture of
// another size than the window (a stream whose picture size changed while
// the window was shown) is cut to the window, or padded with black.
void Present(platform::Window& window, const PixelBuffer& picture) {
  const platform::DisplayRect& area = window.spec().area;
  if (picture.Width() == area.width && picture.Height() == area.height) {
    window.Present({picture.Bytes(), picture.Width(), picture.Height(), picture.Stride()});
    return;
  }
  PixelBuffer fitted(area.width, area.height, PixelFormat::Bgrx32);
  if (fitted.Empty()) return;
  // A 640 x 480 picture in an 800 x 400 window gives 400 rows of 640 * 4 = 2560 bytes. Each side
  // steps by its own stride, as the two buffers differ in width.
  const int rows = std::min(area.height, picture.Height());
  const auto rowBytes = static_cast<std::size_t>(std::min(area.width, picture.Width())) * 4;
  for (int y = 0; y < rows; ++y) {
    std::memcpy(fitted.Bytes() + static_cast<std::size_t>(y) * fitted.Stride(),
                picture.Bytes() + static_cast<std::size_t>(y) * picture.Stride(), rowBytes);
  }
  window.Present({fitted.Bytes(), fitted.Width(), fitted.Height(), fitted.Stride()});
}

}  // namespace

void ImageDrawingWindow::setLogger(ApiLogger* logger, int debugFlag) {
  std::lock_guard guard(lock_);
  logger_ = logger;
  debugFlag_ = debugFlag;
}

int ImageDrawingWindow::init(std::string_view title, int decorated, int sourceMode) {
  std::lock_guard guard(lock_);
  title_ = std::string(title.substr(0, kMaxTitleLength));
  decorated_ = decorated;
  sourceMode_ = sourceMode;
  return 1;
}

int ImageDrawingWindow::setup(std::string_view title, int x, int y, int width, int height,
                              int decorated, int sourceMode) {
  init(title, decorated, sourceMode);
  {
    std::lock_guard guard(lock_);
    x_ = x;
    y_ = y;
  }
  // The size goes last because it sets readyEvent_: a thread released from createAndRun must find
  // title and position stored already when Run copies them.
  setPictureSize(width, height);
  return 1;
}

void ImageDrawingWindow::setPictureSize(int width, int height) {
  {
    std::lock_guard guard(lock_);
    width_ = width;
    height_ = height;
  }
  // The event is manual-reset and stays set, so a later createAndRun() passes its wait at once and
  // uses the size stored last.
  readyEvent_.Set();
}

void ImageDrawingWindow::setOpen() {
  // A request left from an earlier showing would end the new loop at its first test.
  closeRequested_ = false;
  open_ = true;
}

bool ImageDrawingWindow::trySetOpen() {
  bool expected = false;
  // Of several callers at once, one wins the exchange. The others return before touching
  // closeRequested_, so a close already asked of the shown window is kept.
  if (!open_.compare_exchange_strong(expected, true)) return false;
  closeRequested_ = false;
  return true;
}

PixelBuffer ImageDrawingWindow::Convert(const std::uint8_t* pixels, std::size_t byteCount) {
  std::lock_guard guard(lock_);
  // The lock is held through the conversion, so that width, height and layout belong to the same
  // set-up.
  return DisplayPicture(pixels, byteCount, width_, height_, sourceMode_);
}

int ImageDrawingWindow::createAndRun(platform::Event& stop) {
  // Result 1 is readyEvent_, second in the list; any other result, such as `stop`, gives up before
  // a window is made.
  if (platform::WaitForAny({&stop, &readyEvent_}, platform::kInfinite) != 1) {
    clearOpen();
    return RC_WINDOW_NOT_CREATED;
  }
  return Run(std::nullopt, stop);
}

int ImageDrawingWindow::createAndRun(const std::uint8_t* pixels, std::size_t byteCount,
                                     platform::Event& stop) {
  return Run(Convert(pixels, byteCount), stop);
}

int ImageDrawingWindow::showPicture(const std::uint8_t* pixels, std::size_t byteCount) {
  if (!open_) return 0;
  return Post(Convert(pixels, byteCount));
}

int ImageDrawingWindow::showPicture24(int width, int height, const std::uint8_t* pixels,
                                      std::size_t byteCount, const GazeSampleStruct& overlay) {
  if (!open_) return 0;
  PixelBuffer picture = DisplayPicture(pixels, byteCount, width, height, kSource24Bit);
  if (!picture.Empty()) DrawGazeDisc(picture, overlay);
  return Post(std::move(picture));
}

int ImageDrawingWindow::Post(PixelBuffer picture) {
  if (!exists_ || picture.Empty()) return RC_WINDOW_MESSAGE_FAILED;
  {
    std::lock_guard guard(lock_);
    // A picture posted before the loop took the last one replaces it: a slow window skips pictures
    // instead of queueing them.
    pending_ = std::move(picture);
  }
  wake_.Set();
  return 1;
}

int ImageDrawingWindow::close() {
  closeRequested_ = true;
  wake_.Set();
  return exists_ ? 1 : RC_WINDOW_MESSAGE_FAILED;
}

int ImageDrawingWindow::Run(std::optional<PixelBuffer> first, platform::Event& stop) {
  platform::WindowSpec spec;
  spec.kind = platform::WindowKind::kImage;
  {
    std::lock_guard guard(lock_);
    spec.area = {width_, height_, x_, y_};
    spec.title = title_;
    // Drops a picture that was posted to an earlier window and never drawn, which would otherwise
    // turn up in this one.
    pending_.reset();
  }
  std::unique_ptr<platform::Window> window = platform::OpenWindow(spec);
  if (window == nullptr) {
    clearOpen();
    return RC_WINDOW_NOT_CREATED;
  }
  exists_ = true;
  if (first && !first->Empty()) Present(*window, *first);
  while (!closeRequested_ && !stop.IsSet()) {
    if (window->Pump(kPumpIntervalMs, &wake_)) break;  // the user closed it
    // Wait(0) only polls. A wake without a picture, as close() sends, leaves `picture` empty, so
    // nothing is drawn and the loop test sees the request.
    if (wake_.Wait(0) != platform::WaitResult::kSignaled) continue;
    std::optional<PixelBuffer> picture;
    {
      std::lock_guard guard(lock_);
      // Swapping empties the slot and keeps Present outside the lock, so producers do not wait for
      // the drawing.
      picture.swap(pending_);
    }
    if (picture) Present(*window, *picture);
  }
  // From here on Post and close() report RC_WINDOW_MESSAGE_FAILED, before the window itself is
  // gone.
  exists_ = false;
  // Cleared before the window goes, so that a caller who sees it gone can
  // show it again at once (a new thread joins this one first).
  clearOpen();
  window.reset();
  return 0;
}

}  // namespace tiravo
