#include "calibration/windows/api_window.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>

#include "calibration/calibration_setup.h"
#include "calibration/display_information.h"
#include "drawing/pixel_buffer.h"
#include "drawing/target_image.h"
#include "drawing/targets.h"
#include "log/api_logger.h"
#include "platform/window_system.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// The longest the window's thread sleeps between looks at the connection:
// a disconnect ends the window within this time.
constexpr int kPumpTimeoutMs = 20;

constexpr int kImageShape = 0;

// The window pixels a target at (x, y) may cover, clipped to the window;
// none for image targets, whose windows are repainted whole.
std::optional<platform::PixelRect> TargetBox(const ApiWindowContent& content, int x, int y) {
  const std::optional<TargetBounds> bounds = BoundsOfTarget(content.setup, x, y);
  if (!bounds) return std::nullopt;
  const int64_t width = content.area.width;
  const int64_t height = content.area.height;
  const int64_t left = std::clamp<int64_t>(bounds->left, 0, width);
  const int64_t top = std::clamp<int64_t>(bounds->top, 0, height);
  const int64_t right = std::clamp<int64_t>(bounds->right, 0, width);
  const int64_t bottom = std::clamp<int64_t>(bounds->bottom, 0, height);
  return platform::PixelRect{static_cast<int>(left), static_cast<int>(top),
                             static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

platform::FrameView ViewOf(const PixelBuffer& buffer) {
  return {buffer.Bytes(), buffer.Width(), buffer.Height(), buffer.Stride()};
}

}  // namespace

void ApiWindow::Log(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().*category_, text);
}

std::optional<ApiWindowContent> ApiWindow::ContentOnCalibrationArea(CalibPointStruct target) {
  ApiWindowContent content;
  content.area = DisplayInformation().Snapshot().calibrationArea;
  if (!content.area.IsUsable()) return std::nullopt;
  content.setup = CalibrationSetup().Snapshot();
  content.target = target;
  return content;
}

int ApiWindow::RunApiWindow(const ApiWindowContent& content, bool (*runGoesOn)()) {
  {
    std::lock_guard guard(lock_);
    content_ = content;
    shown_ = true;
    closeRequested_ = false;
    targetMoved_ = false;
  }
  int result = RC_SUCCESS;
  // A run that ended before its window was shown (its close found no window
  // to close) shows none.
  if (runGoesOn()) {
    std::unique_ptr<platform::Window> window =
        platform::OpenWindow({platform::WindowKind::kTarget, content.area, title_});
    if (window) {
      ShowUntilClosed(*window, content);
    } else {
      result = kWindowNotCreated;
    }
  }
  std::lock_guard guard(lock_);
  shown_ = false;
  return result;
}

void ApiWindow::ShowUntilClosed(platform::Window& window, const ApiWindowContent& content) {
  const platform::Event& disconnect = State().disconnectEvent;
  const std::optional<TargetImage> image = content.setup.targetShape == kImageShape
                                               ? LoadTargetImage(TargetFileName(content.setup))
                                               : std::nullopt;
  PixelBuffer& buffer = FrameFor(content.area);
  if (buffer.Empty()) return;
  // Where the buffer's target is once the first frame has been drawn.
  std::optional<TargetPosition> drawnAt;
  for (;;) {
    wake_.TryAcquire();
    ApiWindowContent now;
    bool moved = false;
    {
      std::lock_guard guard(lock_);
      if (closeRequested_) return;
      now = content_;
      moved = std::exchange(targetMoved_, false);
    }
    if (disconnect.IsSet()) return;
    const int x = now.target.positionX;
    const int y = now.target.positionY;
    if (!drawnAt) {
      DrawTargetPicture(buffer, now.setup, x, y, image ? &*image : nullptr);
      window.Present(ViewOf(buffer));
      drawnAt = TargetPosition{x, y};
    } else if (moved) {
      // Between frames only the old and the new target's pixels change:
      // they alone are drawn and shown, whatever the window's size, the
      // old box first (cleared), then the new one (the target there). Two
      // boxes rather than the rectangle around both, which grows with the
      // step's length.
      const std::optional<platform::PixelRect> oldBox = TargetBox(now, drawnAt->x, drawnAt->y);
      if (oldBox && MoveTargetInPicture(buffer, now.setup, drawnAt->x, drawnAt->y, x, y)) {
        const platform::PixelRect boxes[] = {*oldBox, *TargetBox(now, x, y)};
        window.Present(ViewOf(buffer), boxes);
      } else {
        DrawTargetPicture(buffer, now.setup, x, y, image ? &*image : nullptr);
        window.Present(ViewOf(buffer));
      }
      drawnAt = TargetPosition{x, y};
    }
    // The user's close ends the window as the run's close does.
    if (window.Pump(kPumpTimeoutMs, &wake_)) return;
  }
}

PixelBuffer& ApiWindow::FrameFor(const platform::DisplayRect& area) {
  if (frame_.Empty() || frame_.Width() != area.width || frame_.Height() != area.height) {
    // The old one goes first: two at once would double the peak.
    frame_ = PixelBuffer();
    frame_ = PixelBuffer(area.width, area.height, PixelFormat::Bgrx32);
    ++frameAllocations_;
  }
  return frame_;
}

bool ApiWindow::SetTarget(CalibPointStruct target) {
  {
    std::lock_guard guard(lock_);
    if (!shown_ || closeRequested_) return false;
    content_.target = target;
    targetMoved_ = true;
  }
  Log("DEBUG_API_WINDOW: Start SetApiWindowContent Function");
  wake_.Set();
  return true;
}

CalibPointStruct ApiWindow::Target() {
  std::lock_guard guard(lock_);
  return content_.target;
}

int ApiWindow::CloseApiWindow(std::string_view line) {
  {
    std::lock_guard guard(lock_);
    if (!shown_ || closeRequested_) return kNoWindowToClose;
    closeRequested_ = true;
  }
  Log(line);
  wake_.Set();
  return 1;
}

void ApiWindow::Animate(TargetPosition from, CalibPointStruct to) {
  const std::vector<TargetPosition> steps =
      TargetAnimation(from, {to.positionX, to.positionY}, kTargetStepCount);
  for (const TargetPosition& step : steps) {
    if (!SetTarget({to.number, step.x, step.y})) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kTargetStepDelayMs));
  }
}

}  // namespace tiravo
