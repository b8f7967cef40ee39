// The library's CPU time while it is connected to a LYN tracker streaming
// 2000 samples a second, in phases of a few seconds each:
//   - samples only (the tracking monitor off);
//   - the tracking monitor on, its pictures (24 a second at most) handed to
//     a callback;
//   - the same with the "Tracking Monitor" window shown as well;
//   - and eye pictures (25 a second) to a callback and the "Eye Image"
//     window besides.
// The simulator runs as a program of its own (tiravo-sim), so that the
// process time measured here is the library's (and this program's idle
// main thread): per cent of one core, with the pictures per second each
// phase saw.
//
// Run by hand: build-dir/bench/imaging_load_bench [seconds-per-phase]
// (TIRAVO_DISPLAY=headless keeps the window off the screen.)
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "udp_peer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using tiravo::test::FreeUdpPort;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::atomic<long> pictures{0};
std::atomic<long> eyePictures{0};

void TR_API CountPicture(ImageStruct) { ++pictures; }
void TR_API CountEyePicture(ImageStruct) { ++eyePictures; }

struct Phase {
  const char* name;
  double cpuPercent;
  double picturesPerSecond;
  double eyePicturesPerSecond;
};

Phase Measure(const char* name, double seconds) {
  pictures = 0;
  eyePictures = 0;
  const double cpuBefore = ProcessCpuSeconds();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  return {name, 100.0 * cpu / wall, pictures / wall, eyePictures / wall};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  const int simPort = FreeUdpPort();
  const int libraryPort = FreeUdpPort();
  const std::string listen = "127.0.0.1:" + std::to_string(simPort);
  const std::string reply = "127.0.0.1:" + std::to_string(libraryPort);
  std::vector<std::string> args = {TIRAVO_SIM_PROGRAM, "--device", "LYN",     "--rate", "2000",
                                   "--listen",         listen,     "--reply", reply};
  std::vector<char*> argvSim;
  for (std::string& a : args) argvSim.push_back(a.data());
  argvSim.push_back(nullptr);
  pid_t simulator = 0;
  if (posix_spawn(&simulator, TIRAVO_SIM_PROGRAM, nullptr, nullptr, argvSim.data(), environ) != 0) {
    std::fprintf(stderr, "imaging_load_bench: cannot start %s\n", TIRAVO_SIM_PROGRAM);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // until it listens

  tr_SetConnectionTimeout(5);
  const int connected = tr_Connect("127.0.0.1", simPort, "127.0.0.1", libraryPort);
  std::vector<Phase> phases;
  if (connected == RC_SUCCESS) {
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the stream settles
    phases.push_back(Measure("samples only", seconds));
    tr_SetTrackingMonitorCallback(CountPicture);
    phases.push_back(Measure("tracking monitor to a callback", seconds));
    tr_ShowTrackingMonitor();
    phases.push_back(Measure("tracking monitor, callback and window", seconds));
    tr_SetEyeImageCallback(CountEyePicture);  // starts the eye pictures
    tr_ShowEyeImageMonitor();
    phases.push_back(Measure("and eye pictures, callback and window", seconds));
    tr_Disconnect();
  }
  kill(simulator, SIGTERM);
  waitpid(simulator, nullptr, 0);
  if (connected != RC_SUCCESS) {
    std::fprintf(stderr, "imaging_load_bench: tr_Connect gave %d\n", connected);
    return 1;
  }

  std::printf("library CPU while connected to a LYN tracker at 2000 Hz (%.0f s a phase)\n",
              seconds);
  std::printf("%-40s %10s %12s %12s\n", "phase", "CPU %", "monitor/s", "eye/s");
  for (const Phase& p : phases) {
    std::printf("%-40s %10.2f %12.1f %12.1f\n", p.name, p.cpuPercent, p.picturesPerSecond,
                p.eyePicturesPerSecond);
  }
  return 0;
}
