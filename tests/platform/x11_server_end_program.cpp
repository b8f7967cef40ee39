// The program of x11_server_end_test: a caller of the library whose X server
// ends under it. It connects to an in-process simulator, opens the eye image
// monitor, starts a blocking calibration with the target window on the X
// server that DISPLAY names and, once both windows are on the screen, ends
// that server (SIGTERM to the process TIRAVO_TEST_X_SERVER_PID names). The
// calibration must then return as after a close, the monitor must close,
// and the program goes on to disconnect and end by itself with status 0.
// Every step prints a line; a step that does not come within its bound ends
// the program with another status.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "calibration_setup.h"
#include "connected_simulator.h"
#include "eventually.h"
#include "imaging/eye_image_stream.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"
// Xlib last: its macros (None, Bool, Status) clash with names above.
#include <X11/Xlib.h>

#include "x11_windows.h"

namespace {

using namespace std::chrono_literals;

// Whether a mapped top-level window of that name is on the screen.
bool WindowShown(Display* display, const char* name) {
  return tiravo::test::FindMappedWindowNamed(display, name).has_value();
}

int Fail(const char* step, int status) {
  std::printf("failed: %s\n", step);
  std::fflush(stdout);
  return status;
}

}  // namespace

int main() {
  const char* serverPid = std::getenv("TIRAVO_TEST_X_SERVER_PID");
  if (serverPid == nullptr) return Fail("TIRAVO_TEST_X_SERVER_PID is not set", 2);
  setenv("TIRAVO_DISPLAY", "x11", 1);

  tiravo::sim::SimulatorConfig config;
  config.scriptedCalibration = true;  // no point is accepted: the call blocks
  std::unique_ptr<tiravo::sim::Simulator> simulator =
      tiravo::test::ConnectToNewSimulator(config, tiravo::test::FreeUdpPort());
  if (!simulator) return Fail("connect", 3);
  // Five points, targets drawn, none accepted by the library itself.
  CalibrationSetupStruct setup = tiravo::test::CalibrationSetupOf(5, 1, 0);
  if (tr_SetupCalibration(&setup) != RC_SUCCESS) return Fail("tr_SetupCalibration", 3);
  if (tr_ShowEyeImageMonitor() != RC_SUCCESS) return Fail("tr_ShowEyeImageMonitor", 3);
  std::future<int> call = std::async(std::launch::async, [] { return tr_Calibrate(); });

  // The program's own look at the screen, closed before the server ends:
  // Xlib's default handler would end the program for that connection.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("XOpenDisplay", 3);
  const bool shown = tiravo::test::Eventually(
      [&] {
        return WindowShown(display, "Calibration Window") &&
               WindowShown(display, "Eye Image Monitor");
      },
      30s, 5ms);
  XCloseDisplay(display);
  if (!shown) return Fail("the windows were not shown", 3);
  std::printf("windows shown\n");
  std::fflush(stdout);

  if (kill(static_cast<pid_t>(std::atoi(serverPid)), SIGTERM) != 0) {
    return Fail("ending the X server", 3);
  }
  if (call.wait_for(30s) != std::future_status::ready) return Fail("tr_Calibrate returned", 4);
  std::printf("tr_Calibrate returned %d\n", call.get());
  if (!tiravo::test::Eventually([] { return !tiravo::EyeImageWindow().isOpen(); }, 30s, 5ms)) {
    return Fail("the monitor closed", 4);
  }
  std::printf("monitor closed\n");
  std::printf("tr_Disconnect returned %d\n", tr_Disconnect());
  simulator->stop();
  std::fflush(stdout);
  return 0;
}
