// The DLL's windows and keyboard under Wine on an X display (scripts/with-xvfb):
// a visualised calibration shows its target window on the primary display,
// and the space key pressed anywhere accepts the point; the monitors open
// their image windows. Skipped without a display, or when the headless
// backends are chosen.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string_view>

#include "TiravoAPI.h"
#include "calibration_setup.h"
#include "eventually.h"
#include "native_simulator.h"

namespace tiravo::test {
namespace {

using std::chrono::seconds;

// TIRAVO_TEST_SCREENSHOT_PAUSE set: the tests hold their windows for 3 s
// before going on, for a screenshot by hand.
bool DesktopAvailable() {
  const char* display = std::getenv("DISPLAY");
  const char* choice = std::getenv("TIRAVO_DISPLAY");
  return display != nullptr && display[0] != '\0' &&
         !(choice != nullptr && std::string_view(choice) == "headless");
}

void TapKey(WORD virtualKey) {
  INPUT press[2] = {};
  press[0].type = INPUT_KEYBOARD;
  press[0].ki.wVk = virtualKey;
  press[1] = press[0];
  press[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &press[0], sizeof(INPUT));
  // Held long enough for the watcher's polling to see it down.
  Sleep(300);
  SendInput(1, &press[1], sizeof(INPUT));
}

class WindowsDesktopX11 : public NativeSimulatorTest {
 protected:
  void SetUp() override {
    if (!DesktopAvailable()) GTEST_SKIP() << "no X display for Wine (run under scripts/with-xvfb)";
  }
};

TEST_F(WindowsDesktopX11, VisualisedCalibrationShowsItsWindowAndSpaceAcceptsThePoint) {
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  // One point, accepted by hand only.
  CalibrationSetupStruct setup = CalibrationSetupOf(1, 1, 0, 0);
  ASSERT_EQ(tr_SetupCalibration(&setup), RC_SUCCESS);
  auto calibration = std::async(std::launch::async, [] { return tr_Calibrate(); });
  // A failed check must not leave the calibration waiting for ever: the
  // disconnect closes its window before the future is waited for.
  struct EndCalibration {
    ~EndCalibration() { tr_Disconnect(); }
  } endCalibration;

  HWND window = nullptr;
  ASSERT_TRUE(Eventually([&] { return (window = FindWindowW(L"WindowClassName", nullptr)); },
                         seconds(10), std::chrono::milliseconds(20)))
      << "no target window";
  RECT area{};
  GetWindowRect(window, &area);
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 0);
  // The primary display, whole.
  EXPECT_EQ(area.right - area.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(area.bottom - area.top, GetSystemMetrics(SM_CYSCREEN));
  // The target at the centre point, in the set-up's foreground grey, with
  // its red centre.
  CalibPointStruct point{};
  ASSERT_TRUE(
      Eventually([&] { return tr_GetCurrentCalibrationPoint(&point) == RC_SUCCESS; }, seconds(5)));
  HDC screen = GetDC(nullptr);
  COLORREF centre = CLR_INVALID;
  Eventually(
      [&] {
        centre = GetPixel(screen, point.positionX, point.positionY);
        return centre == RGB(255, 0, 0);
      },
      seconds(5), std::chrono::milliseconds(20));
  EXPECT_EQ(centre, RGB(255, 0, 0));
  const COLORREF background = GetPixel(screen, 5, 5);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(background, RGB(230, 230, 230));
  if (std::getenv("TIRAVO_TEST_SCREENSHOT_PAUSE") != nullptr) Sleep(3000);

  TapKey(VK_SPACE);
  ASSERT_EQ(calibration.wait_for(seconds(15)), std::future_status::ready)
      << "the space key did not end the calibration";
  EXPECT_EQ(calibration.get(), RC_SUCCESS);
  EXPECT_EQ(FindWindowW(L"WindowClassName", nullptr), nullptr);
}

// Calibrates and validates without the target window, then shows the
// accuracy picture in the library's image window.
TEST_F(WindowsDesktopX11, AccuracyMonitorShowsThePictureInAnImageWindowUntilClosed) {
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  AccuracyResultStruct accuracy{};
  CalibrateAndValidateWithoutTargetWindow(accuracy);
  if (HasFatalFailure()) return;
  ImageStruct picture{};
  ASSERT_EQ(tr_GetAccuracyImage(&picture), RC_SUCCESS);
  ASSERT_GT(picture.imageWidth, 10);

  ASSERT_EQ(tr_ShowAccuracyMonitor(), RC_SUCCESS);
  HWND window = nullptr;
  ASSERT_TRUE(Eventually(
      [&] { return (window = FindWindowW(L"WindowClassImageDrawing", L"Accuracy Monitor")); },
      seconds(10), std::chrono::milliseconds(20)))
      << "no image window";
  RECT client{};
  GetClientRect(window, &client);
  // The picture's size; the system keeps a captioned window within the
  // screen, so a picture as tall as the screen loses the caption's height.
  EXPECT_EQ(client.right, picture.imageWidth);
  EXPECT_LE(client.bottom, picture.imageHeight);
  EXPECT_GE(client.bottom, picture.imageHeight - GetSystemMetrics(SM_CYCAPTION) -
                               2 * GetSystemMetrics(SM_CYFRAME));
  // The picture's top-left pixel (blue, green, red) at the client area's.
  const unsigned char* bgr = picture.imageBuffer;
  const COLORREF expected = RGB(bgr[2], bgr[1], bgr[0]);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  COLORREF shown = CLR_INVALID;
  Eventually(
      [&] {
        shown = GetPixel(screen, origin.x, origin.y);
        return shown == expected;
      },
      seconds(5), std::chrono::milliseconds(20));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(shown, expected);

  if (std::getenv("TIRAVO_TEST_SCREENSHOT_PAUSE") != nullptr) Sleep(3000);

  // The close button's request ends the window.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Eventually([&] { return !IsWindow(window); }, seconds(5)));
}

// The eye image monitor (with its first picture) and the tracking monitor
// open their image windows, which close when the connection ends.
TEST_F(WindowsDesktopX11, EyeImageAndTrackingMonitorsOpenTheirWindowsUntilTheDisconnect) {
  StartSimulator({"--device", "LYN"});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_EQ(tr_ShowEyeImageMonitor(), RC_SUCCESS);
  ASSERT_EQ(tr_ShowTrackingMonitor(), RC_SUCCESS);
  for (const wchar_t* title : {L"Eye Image Monitor", L"Tracking Monitor"}) {
    HWND window = nullptr;
    EXPECT_TRUE(Eventually(
        [&] { return (window = FindWindowW(L"WindowClassImageDrawing", title)) != nullptr; },
        seconds(10), std::chrono::milliseconds(20)))
        << "no window";
    if (window == nullptr) continue;
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_GT(client.right, 100);
    EXPECT_GT(client.bottom, 100);
  }
  if (std::getenv("TIRAVO_TEST_SCREENSHOT_PAUSE") != nullptr) Sleep(3000);
  ASSERT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_TRUE(Eventually([] { return FindWindowW(L"WindowClassImageDrawing", nullptr) == nullptr; },
                         seconds(5)));
}

}  // namespace
}  // namespace tiravo::test
