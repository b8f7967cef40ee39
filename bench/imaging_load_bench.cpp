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
// Then, with a LYN OEM tracker (JPEG eye pictures) at 2000 Hz, 25 eye
// pictures a second and the tracking monitor, both to callbacks and no
// window, beside a bare receiver that a second simulator streams the same
// to at the same time: one thread that waits in poll and takes each
// datagram with recvfrom, and decodes each eye picture with a bare
// TurboJPEG call. Its CPU time against the library's threads' (their run
// time from /proc/self/task/*/schedstat), in rounds; it prints each round
// and the median ratio.
//
// Run by hand: build-dir/bench/imaging_load_bench [seconds-per-phase] [rounds]
// (TIRAVO_DISPLAY=headless keeps the window off the screen.)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "thread_cpu.h"
#include "udp_peer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using tiravo::test::FreeUdpPort;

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
  const double cpuBefore = bench::ProcessCpuSeconds();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = bench::ProcessCpuSeconds() - cpuBefore;
  return {name, 100.0 * cpu / wall, pictures / wall, eyePictures / wall};
}

// Starts tiravo-sim for `device` at 2000 Hz, listening on simPort and
// sending to replyPort; 0 when it cannot be started.
pid_t StartSimulator(const char* device, int simPort, int replyPort) {
  const std::string listen = "127.0.0.1:" + std::to_string(simPort);
  const std::string reply = "127.0.0.1:" + std::to_string(replyPort);
  std::vector<std::string> args = {TIRAVO_SIM_PROGRAM, "--device", device,    "--rate", "2000",
                                   "--listen",         listen,     "--reply", reply};
  std::vector<char*> argvSim;
  for (std::string& a : args) argvSim.push_back(a.data());
  argvSim.push_back(nullptr);
  pid_t simulator = 0;
  if (posix_spawn(&simulator, TIRAVO_SIM_PROGRAM, nullptr, nullptr, argvSim.data(), environ) != 0) {
    std::fprintf(stderr, "imaging_load_bench: cannot start %s\n", TIRAVO_SIM_PROGRAM);
    return 0;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // until it listens
  return simulator;
}

void StopSimulator(pid_t simulator) {
  kill(simulator, SIGTERM);
  waitpid(simulator, nullptr, 0);
}

constexpr const char* kBareThreadName = "bare-receiver";

// The run time in seconds of this process's threads: the bare receiver's,
// and the library's (every thread with a name of its own but the bare
// receiver; the main thread carries the program's name).
struct ThreadTimes {
  double library = 0;
  double bare = 0;
  std::map<std::string, double> byThread;  // the library's, by thread name
};
ThreadTimes ReadThreadTimes() {
  const std::string program = bench::MainThreadName();
  ThreadTimes times;
  for (const bench::ProcessThread& thread : bench::ProcessThreads()) {
    if (thread.name == program) continue;
    const double seconds = bench::ThreadCpuSeconds(thread.tid);
    if (thread.name == kBareThreadName) {
      times.bare += seconds;
    } else {
      times.library += seconds;
      times.byThread[thread.name] += seconds;
    }
  }
  return times;
}

// The bare receiver: one socket on replyPort, the commands a client needs
// for the stream (the library's sample fields for LYN trackers, the sample
// stream, the eye pictures) sent to simPort, then poll + recvfrom for every
// datagram and a TurboJPEG decode of every eye picture ("ET_IMG width
// height size", then the picture's bytes).
class BareReceiver {
 public:
  BareReceiver(int replyPort, int simPort) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(replyPort));
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int bytes = 1 << 20;  // as the library asks for
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    jpeg_ = tjInitDecompress();
    thread_ = std::thread([this] {
      pthread_setname_np(pthread_self(), kBareThreadName);
      Run();
    });
    const int commands = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = address;
    to.sin_port = htons(static_cast<std::uint16_t>(simPort));
    for (const char* command :
         {"ET_FRM \"%TU %ET %SX %SY %DX %DY %EX %EY %EZ %PX %PY %PD\"", "ET_STR", "ET_SIM 10"}) {
      sendto(commands, command, std::strlen(command), 0, reinterpret_cast<sockaddr*>(&to),
             sizeof to);
    }
    close(commands);
  }
  ~BareReceiver() {
    stop_ = true;
    thread_.join();
    close(fd_);
    tjDestroy(jpeg_);
  }
  BareReceiver(const BareReceiver&) = delete;
  BareReceiver& operator=(const BareReceiver&) = delete;

  long datagrams() const { return datagrams_; }
  long pictures() const { return pictures_; }

 private:
  void Run() {
    std::vector<unsigned char> datagram(65536);
    while (!stop_) {
      pollfd wait{fd_, POLLIN, 0};
      if (poll(&wait, 1, 100) <= 0) continue;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t got = recvfrom(fd_, datagram.data(), datagram.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
      if (got <= 0) continue;
      ++datagrams_;
      const auto bytes = static_cast<std::size_t>(got);
      if (bytes > 7 && std::memcmp(datagram.data(), "ET_IMG ", 7) == 0) {
        const std::string header(reinterpret_cast<const char*>(datagram.data()), bytes);
        std::size_t size = 0;
        if (std::sscanf(header.c_str(), "ET_IMG %d %d %zu", &width_, &height_, &size) == 3) {
          picture_.resize(size);
          filled_ = 0;
        }
        continue;
      }
      if (filled_ >= picture_.size() || (bytes > 3 && std::memcmp(datagram.data(), "ET_", 3) == 0))
        continue;
      const std::size_t take = std::min(bytes, picture_.size() - filled_);
      std::memcpy(picture_.data() + filled_, datagram.data(), take);
      filled_ += take;
      if (filled_ < picture_.size()) continue;
      grey_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
      if (tjDecompress2(jpeg_, picture_.data(), static_cast<unsigned long>(picture_.size()),
                        grey_.data(), width_, width_, height_, TJPF_GRAY, 0) == 0) {
        ++pictures_;
      }
    }
  }

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<long> datagrams_{0};
  std::atomic<long> pictures_{0};
  std::vector<unsigned char> picture_;
  std::size_t filled_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<unsigned char> grey_;
  tjhandle jpeg_ = nullptr;
  std::thread thread_;
};

// The library against the bare receiver, LYN OEM at 2000 Hz with eye
// pictures and the tracking monitor; false when either could not start.
bool CompareWithBareReceiver(double seconds, int rounds) {
  const int librarySim = FreeUdpPort(), libraryPort = FreeUdpPort();
  const int bareSim = FreeUdpPort(), barePort = FreeUdpPort();
  const pid_t forLibrary = StartSimulator("LYN_OEM", librarySim, libraryPort);
  const pid_t forBare = StartSimulator("LYN_OEM", bareSim, barePort);
  bool ran = false;
  if (forLibrary != 0 && forBare != 0 &&
      tr_Connect("127.0.0.1", librarySim, "127.0.0.1", libraryPort) == RC_SUCCESS) {
    tr_SetTrackingMonitorCallback(CountPicture);
    tr_SetEyeImageCallback(CountEyePicture);
    BareReceiver bare(barePort, bareSim);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the streams settle
    std::printf(
        "\nLYN OEM at 2000 Hz, 25 JPEG eye pictures/s and the tracking monitor to callbacks "
        "(no window), beside a bare poll + recvfrom receiver with TurboJPEG (%.0f s a round)\n",
        seconds);
    std::printf("%-6s %12s %10s %10s %12s %10s %8s\n", "round", "library %", "eye/s", "monitor/s",
                "bare %", "eye/s", "ratio");
    std::vector<double> ratios;
    const ThreadTimes first = ReadThreadTimes();
    const auto comparisonStart = Clock::now();
    for (int round = 1; round <= rounds; ++round) {
      pictures = 0;
      eyePictures = 0;
      const long bareBefore = bare.pictures();
      const ThreadTimes before = ReadThreadTimes();
      const auto start = Clock::now();
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      const double wall = std::chrono::duration<double>(Clock::now() - start).count();
      const ThreadTimes after = ReadThreadTimes();
      const double library = 100.0 * (after.library - before.library) / wall;
      const double baseline = 100.0 * (after.bare - before.bare) / wall;
      ratios.push_back(library / baseline);
      std::printf("%-6d %12.2f %10.1f %10.1f %12.2f %10.1f %8.2f\n", round, library,
                  eyePictures / wall, pictures / wall, baseline,
                  static_cast<double>(bare.pictures() - bareBefore) / wall, ratios.back());
    }
    const double allWall = std::chrono::duration<double>(Clock::now() - comparisonStart).count();
    const ThreadTimes last = ReadThreadTimes();
    std::printf("the library's threads over all rounds (%% of a core):");
    for (const auto& [name, total] : last.byThread) {
      const auto was = first.byThread.find(name);
      const double spent = total - (was == first.byThread.end() ? 0 : was->second);
      if (spent > 0) std::printf(" %s %.2f", name.c_str(), 100.0 * spent / allWall);
    }
    std::printf("\n");
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio library / bare: %.2f\n", ratios[ratios.size() / 2]);
    tr_SetEyeImageCallback(nullptr);
    tr_SetTrackingMonitorCallback(nullptr);
    tr_Disconnect();
    ran = true;
  }
  if (forLibrary != 0) StopSimulator(forLibrary);
  if (forBare != 0) StopSimulator(forBare);
  if (!ran) std::fprintf(stderr, "imaging_load_bench: the comparison could not start\n");
  return ran;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const int simPort = FreeUdpPort();
  const int libraryPort = FreeUdpPort();
  const pid_t simulator = StartSimulator("LYN", simPort, libraryPort);
  if (simulator == 0) return 1;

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
    tr_SetEyeImageCallback(nullptr);
    tr_SetTrackingMonitorCallback(nullptr);
    tr_Disconnect();
  }
  StopSimulator(simulator);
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
  return CompareWithBareReceiver(seconds, rounds) ? 0 : 1;
}
