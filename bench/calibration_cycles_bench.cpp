// The process's memory over many calibrations that the disconnect ends: each
// cycle connects to an in-process simulator, starts a blocking calibration
// with the library's target window on another thread, waits until the window
// is on the screen and the first target is shown, and disconnects, which ends
// the call, the window and every thread of the connection. A window that
// allocates its frame anew on each short-lived visualisation thread leaves
// that memory in the thread's malloc arena, and the footprint grows with the
// cycles; a window that keeps its frame stays flat.
//
// Prints every `every` cycles: the resident set size, the bytes malloc holds
// from the system (arenas and mapped chunks) and the bytes in use.
//
//   scripts/with-xvfb build/default/bench/calibration_cycles_bench [cycles] [every]
//   (defaults 1000 and 100; needs an X server, as the window is real)
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "calibration_setup.h"
#include "connected_simulator.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"
// Xlib last: its macros (None, Bool, Status) clash with names above.
#include <X11/Xlib.h>

#include "x11_windows.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ResidentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void PrintLine(int cycle, double seconds) {
  const struct mallinfo2 info = mallinfo2();
  std::printf("%6d  %8.1f  %10.1f  %10.1f  %8.1f\n", cycle, ResidentMegabytes(),
              static_cast<double>(info.arena + info.hblkhd) / 1048576.0,
              static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0, seconds);
  std::fflush(stdout);
}

// Whether a mapped top-level window of that name is on the screen.
bool WindowShown(Display* display, const char* name) {
  return tiravo::test::FindMappedWindowNamed(display, name).has_value();
}

template <class Done>
bool Within(std::chrono::milliseconds limit, Done done) {
  const Clock::time_point end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return done();
}

// One cycle; false (after a line on stderr) when a step did not happen.
bool Cycle(Display* display, const CalibrationSetupStruct& setup) {
  tiravo::sim::SimulatorConfig config;
  config.scriptedCalibration = true;  // no point is accepted: the call blocks
  std::unique_ptr<tiravo::sim::Simulator> simulator =
      tiravo::test::ConnectToNewSimulator(config, tiravo::test::FreeUdpPort());
  if (!simulator) return false;
  CalibrationSetupStruct copy = setup;
  if (tr_SetupCalibration(&copy) != RC_SUCCESS) {
    std::fprintf(stderr, "tr_SetupCalibration failed\n");
    return false;
  }
  std::future<int> call = std::async(std::launch::async, [] { return tr_Calibrate(); });
  const bool shown = Within(5000ms, [&] {
    CalibPointStruct point{-1, -1, -1};
    return tr_GetCurrentCalibrationPoint(&point) == RC_SUCCESS && point.number == 1 &&
           WindowShown(display, "Calibration Window");
  });
  if (!shown) std::fprintf(stderr, "the calibration window was not shown\n");
  tr_Disconnect();
  if (call.wait_for(10s) != std::future_status::ready) {
    std::fprintf(stderr, "the calibration did not end with the disconnect\n");
    std::_Exit(1);
  }
  call.get();
  simulator->stop();
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int every = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X server answers (DISPLAY); run under scripts/with-xvfb\n");
    return 2;
  }
  setenv("TIRAVO_DISPLAY", "x11", 1);
  // Five points, targets drawn, none accepted by the library itself.
  CalibrationSetupStruct setup = tiravo::test::CalibrationSetupOf(5, 1, 0);

  std::printf("%d calibrations ended by the disconnect, target window on the primary display\n",
              cycles);
  std::printf("%6s  %8s  %10s  %10s  %8s\n", "cycle", "RSS MB", "malloc MB", "in use MB",
              "seconds");
  const Clock::time_point start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  PrintLine(0, 0.0);
  int failed = 0;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    if (!Cycle(display, setup)) ++failed;
    if (cycle % every == 0 || cycle == cycles) PrintLine(cycle, elapsed());
  }
  XCloseDisplay(display);
  if (failed > 0) std::printf("%d cycles did not show the window\n", failed);
  return failed > 0 ? 1 : 0;
}
