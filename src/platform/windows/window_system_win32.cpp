// The Windows windows: target windows of the class "WindowClassName"
// (WS_POPUP, top-most, covering the area, the pointer hidden over them) and
// image windows of the class "WindowClassImageDrawing" (captioned, the
// client area of the area's size). A window keeps the last presented
// picture (BGRX, top-down) and shows it with StretchDIBits, on Present and
// again on WM_PAINT. Messages reach a window through its thread's queue, so
// Pump waits on that queue and the wake event together
// (MsgWaitForMultipleObjects).
#include <windows.h>

#include <vector>

#include "platform/window_system.h"
#include "platform/windows/text.h"

namespace tiravo::platform {
namespace {

constexpr const wchar_t* kTargetClass = L"WindowClassName";
constexpr const wchar_t* kImageClass = L"WindowClassImageDrawing";

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class once per process; a repeated registration fails
// harmlessly.
void RegisterWindowClass(const wchar_t* name) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = name == kImageClass ? LoadCursorW(nullptr, IDC_ARROW) : nullptr;
  windowClass.hbrBackground = GetSysColorBrush(COLOR_MENU);
  windowClass.lpszClassName = name;
  RegisterClassExW(&windowClass);
}

class Win32Window final : public Window {
 public:
  explicit Win32Window(const WindowSpec& spec)
      : Window(spec),
        pixels_(static_cast<std::size_t>(spec.area.width) * spec.area.height * 4, 0) {}

  ~Win32Window() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }

  bool Create() {
    const bool target = spec().kind == WindowKind::kTarget;
    const wchar_t* className = target ? kTargetClass : kImageClass;
    RegisterWindowClass(className);
    const DWORD style =
        target ? WS_POPUP | WS_VISIBLE : WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    const DWORD extendedStyle = target ? WS_EX_TOPMOST | WS_EX_APPWINDOW : WS_EX_APPWINDOW;
    const DisplayRect& area = spec().area;
    RECT frame{area.x, area.y, area.x + area.width, area.y + area.height};
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    const std::wstring title = WidenText(spec().title);
    window_ = CreateWindowExW(extendedStyle, className, title.c_str(), style, frame.left, frame.top,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    return window_ != nullptr;
  }

  std::uint64_t Id() const override { return reinterpret_cast<std::uintptr_t>(window_); }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_SETCURSOR:
        if (spec().kind == WindowKind::kTarget && LOWORD(lParam) == HTCLIENT) {
          SetCursor(nullptr);
          return TRUE;
        }
        break;
      case WM_CLOSE:
        // The window stays until its owner destroys it; Pump reports the request.
        closeRequested_ = true;
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        const RECT& dirty = paint.rcPaint;
        Show(dc, {static_cast<int>(dirty.left), static_cast<int>(dirty.top),
                  static_cast<int>(dirty.right - dirty.left),
                  static_cast<int>(dirty.bottom - dirty.top)});
        EndPaint(window_, &paint);
        return 0;
      }
      default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

  void Attach(HWND window) { window_ = window; }

 protected:
  void PresentRects(const FrameView& frame, std::span<const PixelRect> changed) override {
    const auto stride = static_cast<std::size_t>(spec().area.width) * 4;
    for (const PixelRect& rect : changed) CopyRect(frame, rect, pixels_.data(), stride);
    if (HDC dc = GetDC(window_)) {
      for (const PixelRect& rect : changed) Show(dc, rect);
      ReleaseDC(window_, dc);
    }
  }

  bool PumpEvents(int timeoutMs, const Event* wake) override {
    HANDLE handles[1] = {wake != nullptr ? wake->native_handle() : nullptr};
    const DWORD count = wake != nullptr ? 1 : 0;
    if (!HasMessage() && !(wake != nullptr && wake->IsSet())) {
      const DWORD result = MsgWaitForMultipleObjects(count, handles, FALSE,
                                                     static_cast<DWORD>(timeoutMs), QS_ALLINPUT);
      // The wait took an auto-reset wake event, which is only to be tested.
      if (count == 1 && result == WAIT_OBJECT_0 && wake->mode() == ResetMode::kAuto) {
        SetEvent(handles[0]);
      }
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const bool requested = closeRequested_;
    closeRequested_ = false;
    return requested;
  }

 private:
  static bool HasMessage() {
    MSG message;
    return PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
  }

  // Draws `rect` of the kept picture at the same place of the client area.
  void Show(HDC dc, const PixelRect& rect) {
    const DisplayRect& area = spec().area;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = area.width;
    info.bmiHeader.biHeight = -area.height;  // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // A bottom-up source rectangle: with a top-down picture StretchDIBits
    // counts the source's y from the last row.
    StretchDIBits(dc, rect.x, rect.y, rect.width, rect.height, rect.x,
                  area.height - rect.y - rect.height, rect.width, rect.height, pixels_.data(),
                  &info, DIB_RGB_COLORS, SRCCOPY);
  }

  HWND window_ = nullptr;
  std::vector<std::uint8_t> pixels_;
  bool closeRequested_ = false;
};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* owner =
        static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    owner->Attach(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  }
  auto* owner = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return owner->Handle(message, wParam, lParam);
}

}  // namespace

std::unique_ptr<Window> OpenWin32Window(const WindowSpec& spec) {
  auto window = std::make_unique<Win32Window>(spec);
  if (!spec.area.IsUsable() || !window->Create()) return nullptr;
  return window;
}

}  // namespace tiravo::platform
