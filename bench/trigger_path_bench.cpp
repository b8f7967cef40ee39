// Trigger output on loopback: from the arrival of an "ET_SPL" datagram whose
// gaze enters an AOI to its byte at the port device, beside the sample path's
// own latency in the same run.
//
// The library is connected to an in-process simulator that answers the
// connection questions but streams nothing; a sender thread paces stamped
// samples. Eight AOIs lie side by side, AOI k with the bit 1 << k. The gaze
// moves on to the next AOI at 500 Hz at most (every sample at 500 Hz, every
// fourth at 2000 Hz and so on; the samples between stay in the same AOI and
// rewrite the same byte), so the byte tells which entering sample wrote it
// unless the library lags 16 ms behind. The port device is a plain file (the
// test double of the I/O port); a watcher thread spins reading its byte at
// 0x378 and takes the latency when it changes: its clock minus the stamp of
// the newest entering sample into that AOI. A spinning tr_GetSample poller
// measures the sample path beside it, over every sample. The machine's own
// /dev/parportN, if any, is not measured: while the library holds its claim
// no second reader can watch its data lines.
//
// Run by hand: build-dir/bench/trigger_path_bench [seconds-per-phase]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "loopback_stream.h"
#include "quiet_simulator.h"

namespace {

using namespace bench;

constexpr int kPortAddress = 0x378;
constexpr int kAois = 8;
constexpr int kStripeWidth = 100;

constexpr int kEntriesPerSecond = 500;

// A sample looking at the middle of AOI `aoi`.
int SampleInAoi(int aoi, std::int64_t stamp, char* text, std::size_t size) {
  const int x = aoi * kStripeWidth + kStripeWidth / 2;
  return std::snprintf(text, size, "ET_SPL %lld l %d 500 3.5 3.5\n", static_cast<long long>(stamp),
                       x);
}

struct PhaseResult {
  std::int64_t triggerP50, triggerP99;
  std::size_t triggerSeen;
  std::int64_t sampleP50, sampleP99;
  std::size_t sampleSeen;
  long long drops;
};

PhaseResult RunPhase(int libraryPort, int portFd, int rate, int count) {
  const int samplesPerEntry = std::max(1, rate / kEntriesPerSecond);
  const int entries = count / samplesPerEntry + 1;
  // Stamps of the entering samples, written by the sender before it sends.
  std::vector<std::atomic<std::int64_t>> stamps(static_cast<std::size_t>(entries));
  std::atomic<int> entriesSent{0};
  Latencies trigger(entries);
  Latencies sample(count);
  const long long dropsBefore = KernelDrops(libraryPort);
  std::atomic<bool> stop{false};

  std::thread watcher([&] {
    unsigned char last = 0;
    if (pread(portFd, &last, 1, kPortAddress) != 1) return;
    int lastMeasured = -1;
    while (!stop.load(std::memory_order_relaxed)) {
      unsigned char byte = 0;
      if (pread(portFd, &byte, 1, kPortAddress) != 1 || byte == last) continue;
      const std::int64_t now = NowMicros();
      last = byte;
      if (byte == 0 || (byte & (byte - 1)) != 0) continue;  // not one AOI's bit
      const int aoi = __builtin_ctz(byte);
      // The newest entering sample into this AOI.
      const int newest = entriesSent.load() - 1;
      const int entry = newest - ((newest - aoi) % kAois + kAois) % kAois;
      if (entry <= lastMeasured || entry < 0) continue;
      lastMeasured = entry;
      if (trigger.values.size() < trigger.values.capacity()) {
        trigger.values.push_back(now - stamps[static_cast<std::size_t>(entry)].load());
      }
    }
  });
  std::thread poller([&] {
    GazeSampleStruct polled{};
    while (!stop.load(std::memory_order_relaxed)) {
      if (tr_GetSample(&polled) == RC_SUCCESS) sample.Add(polled.timestamp);
    }
  });
  SendStream(libraryPort, rate, count,
             [&](int i, std::int64_t stamp, char* text, std::size_t size) {
               const int entry = i / samplesPerEntry;
               if (i % samplesPerEntry == 0) {
                 stamps[static_cast<std::size_t>(entry)] = stamp;
                 entriesSent = entry + 1;
               }
               return SampleInAoi(entry % kAois, stamp, text, size);
             });
  std::this_thread::sleep_for(100ms);
  stop = true;
  watcher.join();
  poller.join();
  return {trigger.Percentile(0.50),
          trigger.Percentile(0.99),
          trigger.values.size(),
          sample.Percentile(0.50),
          sample.Percentile(0.99),
          sample.values.size(),
          KernelDrops(libraryPort) - dropsBefore};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(0.2, std::atof(argv[1])) : 2.0;

  // The port device: a plain file, named before the library's first port access.
  char folder[] = "/tmp/trigger-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string device = std::string(folder) + "/port";
  const int portFd = open(device.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const std::vector<unsigned char> zeros(1024, 0);
  if (portFd < 0 || pwrite(portFd, zeros.data(), zeros.size(), 0) < 0) return 1;
  setenv("TIRAVO_PORT_DEVICE", device.c_str(), 1);

  const int libraryPort = FreeUdpPort();
  const auto simulator = ConnectToQuietSimulator(libraryPort);
  if (!simulator) return 1;

  tr_DefineAOIPort(kPortAddress);
  for (int a = 0; a < kAois; ++a) {
    AoiDefinitionStruct aoi{};
    aoi.enabled = 1;
    std::snprintf(aoi.aoiName, sizeof aoi.aoiName, "stripe%d", a);
    aoi.position = {a * kStripeWidth, (a + 1) * kStripeWidth, 0, 1000};
    aoi.outputValue = 1 << a;
    aoi.eye = 'l';
    tr_DefineAOI(&aoi);
  }

  std::printf("latency in microseconds, sender stamp to receiver; drops = kernel drops\n");
  std::printf("port device: plain file %s\n", device.c_str());
  std::printf("%6s %7s | %-25s | %-25s | %s\n", "rate", "sent", "AOI entry to byte p50 p99 n",
              "tr_GetSample p50 p99 seen", "drops");
  for (int rate : {500, 2000, 10000}) {
    const int count = static_cast<int>(rate * seconds);
    const PhaseResult r = RunPhase(libraryPort, portFd, rate, count);
    std::printf("%6d %7d | %8lld %6lld %8zu | %8lld %6lld %8zu | %5lld\n", rate, count,
                static_cast<long long>(r.triggerP50), static_cast<long long>(r.triggerP99),
                r.triggerSeen, static_cast<long long>(r.sampleP50),
                static_cast<long long>(r.sampleP99), r.sampleSeen, r.drops);
  }
  const bool parallelPort = std::filesystem::exists("/dev/parport0");
  std::printf("ppdev: %s\n", parallelPort ? "not measured (a claimed port cannot be watched)"
                                          : "no figure, this machine has no /dev/parportN");

  tr_Disconnect();
  simulator->stop();
  close(portFd);
  std::filesystem::remove_all(folder);
  return 0;
}
