#include "platform/window_system.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tiravo::platform {

bool Window::Present(const FrameView& frame, std::optional<PixelRect> changed) {
  const PixelRect whole{0, 0, spec_.area.width, spec_.area.height};
  const PixelRect rect = changed.value_or(whole);
  return Present(frame, std::span<const PixelRect>(&rect, 1));
}

bool Window::Present(const FrameView& frame, std::span<const PixelRect> changed) {
  const DisplayRect& area = spec_.area;
  if (frame.pixels == nullptr || frame.width != area.width || frame.height != area.height ||
      frame.stride < frame.width * 4 || changed.size() > kMostPresentedRects) {
    return false;
  }
  std::array<PixelRect, kMostPresentedRects> clipped{};
  std::size_t count = 0;
  for (const PixelRect& rect : changed) {
    // Clipped in 64 bits, so that no rectangle overflows on the way.
    using Wide = std::int64_t;
    const Wide left = std::max<Wide>(rect.x, 0);
    const Wide top = std::max<Wide>(rect.y, 0);
    const Wide right = std::min<Wide>(Wide{rect.x} + std::max(rect.width, 0), area.width);
    const Wide bottom = std::min<Wide>(Wide{rect.y} + std::max(rect.height, 0), area.height);
    if (right > left && bottom > top) {
      clipped[count++] = {static_cast<int>(left), static_cast<int>(top),
                          static_cast<int>(right - left), static_cast<int>(bottom - top)};
    }
  }
  if (count > 0) PresentRects(frame, std::span<const PixelRect>(clipped.data(), count));
  return true;
}

bool Window::Pump(int timeoutMs, const Event* wake) {
  return PumpEvents(std::max(timeoutMs, 0), wake);
}

void Window::CopyRect(const FrameView& frame, const PixelRect& rect, std::uint8_t* target,
                      std::size_t targetStride) {
  const std::size_t column = static_cast<std::size_t>(rect.x) * 4;
  const std::size_t span = static_cast<std::size_t>(rect.width) * 4;
  const auto sourceStride = static_cast<std::size_t>(frame.stride);
  for (auto y = static_cast<std::size_t>(rect.y);
       y < static_cast<std::size_t>(rect.y + rect.height); ++y) {
    std::memcpy(target + y * targetStride + column, frame.pixels + y * sourceStride + column, span);
  }
}

namespace {

// The desktop's own backend: Win32 on Windows, X11 elsewhere.
std::optional<std::unique_ptr<Window>> OpenDesktopWindow(const WindowSpec& spec) {
#ifdef _WIN32
  return OpenWin32Window(spec);
#else
  return OpenX11Window(spec);
#endif
}

}  // namespace

std::unique_ptr<Window> OpenWindow(const WindowSpec& spec) {
  if (!spec.area.IsUsable()) return nullptr;
  if (!HeadlessChosen()) {
    if (std::optional<std::unique_ptr<Window>> window = OpenDesktopWindow(spec)) {
      return std::move(*window);
    }
  }
  return OpenHeadlessWindow(spec);
}

}  // namespace tiravo::platform
