// End-to-end sample path on loopback, library against a bare baseline.
//
// A sender thread stamps its steady clock (microseconds) into each "ET_SPL"
// datagram and paces them at a fixed rate. Two receivers take the same
// stream in turn:
//   - the library, connected through the public API to an in-process
//     simulator that answers the connection questions but streams nothing;
//     latency until a polling tr_GetSample caller sees the sample, and until
//     the sample callback is called;
//   - the baseline: a plain receiving thread that hands each datagram to a
//     waiting thread (mutex + condition variable) or to a spinning poller.
// Latency is the receiver's clock minus the stamp. Datagrams the kernel
// dropped at each receiving socket are read from /proc/net/udp.
//
// Run by hand: build-dir/bench/sample_path_bench [seconds-per-phase]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "connected_simulator.h"
#include "tiravo/sim/simulator.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

// A bound loopback UDP socket; port 0 picks a free one.
struct UdpSocket {
  int fd = -1;
  int port = 0;

  explicit UdpSocket(int receiveBufferBytes = 0) {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (receiveBufferBytes > 0) {
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~UdpSocket() { close(fd); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
};

int FreeUdpPort() {
  UdpSocket probe;
  return probe.port;
}

// Datagrams the kernel dropped at the loopback socket of this local port.
long long KernelDrops(int port) {
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);  // header
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local;
    fields >> slot >> local;
    if (local.size() < 5 || local.substr(local.size() - 5) != wanted) continue;
    std::string field;
    long long drops = 0;
    while (fields >> field) drops = std::atoll(field.c_str());  // the last column
    return drops;
  }
  return -1;
}

// Sends `count` stamped samples to `port` at `rate` Hz on absolute deadlines.
void SendStream(int port, int rate, int count) {
  UdpSocket sender;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  connect(sender.fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  const auto period = std::chrono::nanoseconds(1'000'000'000LL / rate);
  auto deadline = Clock::now();
  char text[96];
  for (int i = 0; i < count; ++i) {
    deadline += period;
    // Sleep most of the period, spin the last stretch for an exact pace.
    if (deadline - Clock::now() > 200us) std::this_thread::sleep_until(deadline - 150us);
    while (Clock::now() < deadline) {
    }
    const int length = std::snprintf(text, sizeof text, "ET_SPL %lld l 512.5 384.25 3.5 3.5\n",
                                     static_cast<long long>(NowMicros()));
    send(sender.fd, text, static_cast<size_t>(length), 0);
  }
}

// Latencies of one phase; written by one thread, read after it ended.
struct Latencies {
  std::vector<std::int64_t> values;
  explicit Latencies(int capacity) { values.reserve(static_cast<size_t>(capacity) + 16); }
  void Add(std::int64_t stamp) {
    if (values.size() < values.capacity()) values.push_back(NowMicros() - stamp);
  }
  std::int64_t Percentile(double p) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
  }
};

struct PhaseResult {
  std::int64_t p50 = -1;
  std::int64_t p99 = -1;
  size_t seen = 0;
  long long drops = 0;
};

enum class Path { kPolling, kCallback };

PhaseResult Finish(Latencies& latencies, long long dropsBefore, int port) {
  PhaseResult result;
  result.seen = latencies.values.size();
  result.p50 = latencies.Percentile(0.50);
  result.p99 = latencies.Percentile(0.99);
  result.drops = KernelDrops(port) - dropsBefore;
  return result;
}

// ---- the library ----------------------------------------------------------

Latencies* callbackLatencies = nullptr;
void TR_API OnSample(GazeSampleStruct sample) { callbackLatencies->Add(sample.timestamp); }

PhaseResult RunLibrary(int libraryPort, Path path, int rate, int count) {
  Latencies latencies(count);
  const long long dropsBefore = KernelDrops(libraryPort);
  std::atomic<bool> stop{false};
  std::thread poller;
  if (path == Path::kPolling) {
    GazeSampleStruct leftover{};
    tr_GetSample(&leftover);  // the last sample of an earlier phase is not this phase's
    poller = std::thread([&] {
      GazeSampleStruct sample{};
      while (!stop.load(std::memory_order_relaxed)) {
        if (tr_GetSample(&sample) == RC_SUCCESS) latencies.Add(sample.timestamp);
      }
    });
  } else {
    callbackLatencies = &latencies;
    tr_SetSampleCallback(OnSample);
  }
  SendStream(libraryPort, rate, count);
  std::this_thread::sleep_for(100ms);
  if (path == Path::kPolling) {
    stop = true;
    poller.join();
  } else {
    tr_SetSampleCallback(nullptr);  // returns once no callback runs any more
  }
  return Finish(latencies, dropsBefore, libraryPort);
}

// ---- the baseline ---------------------------------------------------------

// A receiving thread hands each stamp to the consumer: a waiting thread woken
// through a condition variable, or a spinning poller that try-locks the slot.
PhaseResult RunBaseline(Path path, int rate, int count) {
  UdpSocket receiver(1 << 20);  // the library's receive buffer size
  timeval timeout{0, 100'000};
  setsockopt(receiver.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  Latencies latencies(count);
  const long long dropsBefore = KernelDrops(receiver.port);

  std::mutex lock;
  std::condition_variable arrived;
  std::int64_t slot = 0;
  std::uint64_t sequence = 0;
  std::atomic<bool> stop{false};

  std::thread receiving([&] {
    char buffer[50'001];
    while (!stop.load(std::memory_order_relaxed)) {
      const ssize_t n = recv(receiver.fd, buffer, sizeof buffer - 1, 0);
      if (n <= 0) continue;
      buffer[n] = '\0';
      const std::int64_t stamp = std::strtoll(buffer + 7, nullptr, 10);
      {
        std::lock_guard guard(lock);
        slot = stamp;
        ++sequence;
      }
      arrived.notify_one();
    }
  });
  std::thread consumer([&] {
    std::uint64_t seen = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      if (path == Path::kCallback) {
        std::unique_lock guard(lock);
        arrived.wait_for(guard, 50ms, [&] { return sequence != seen; });
        if (sequence == seen) continue;
        seen = sequence;
        latencies.Add(slot);
      } else {
        std::unique_lock guard(lock, std::try_to_lock);
        if (!guard.owns_lock() || sequence == seen) continue;
        seen = sequence;
        latencies.Add(slot);
      }
    }
  });
  SendStream(receiver.port, rate, count);
  std::this_thread::sleep_for(100ms);
  stop = true;
  receiving.join();
  consumer.join();
  return Finish(latencies, dropsBefore, receiver.port);
}

// ---- report ---------------------------------------------------------------

double Ratio(std::int64_t library, std::int64_t baseline) {
  return baseline > 0 ? static_cast<double>(library) / static_cast<double>(baseline) : 0.0;
}

void PrintRow(int rate, const char* path, int sent, const PhaseResult& base,
              const PhaseResult& lib) {
  std::printf("%6d  %-8s %7d | %6lld %6lld %7zu %5lld | %6lld %6lld %7zu %5lld | %5.2f %5.2f\n",
              rate, path, sent, static_cast<long long>(base.p50), static_cast<long long>(base.p99),
              base.seen, base.drops, static_cast<long long>(lib.p50),
              static_cast<long long>(lib.p99), lib.seen, lib.drops, Ratio(lib.p50, base.p50),
              Ratio(lib.p99, base.p99));
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(0.2, std::atof(argv[1])) : 2.0;

  // The simulator answers the connection questions; its own stream stays off.
  tr_Log("DISABLE API FUNCTIONALITY: RAW_DATA_STREAMING EVENT_DATA_STREAMING");
  const int libraryPort = FreeUdpPort();
  tiravo::sim::SimulatorConfig config;
  config.device = tiravo::sim::DeviceKind::Quova;  // gaze and diameters only
  const auto simulator = tiravo::test::ConnectToNewSimulator(config, libraryPort);
  if (!simulator) return 1;

  std::printf("latency in microseconds, sender stamp to receiver; drops = kernel drops\n");
  std::printf("%6s  %-8s %7s | %-27s | %-27s | %s\n", "rate", "path", "sent",
              "baseline p50 p99 seen drops", "library  p50 p99 seen drops", "ratio p50 p99");
  for (int rate : {500, 2000, 10000}) {
    const int count = static_cast<int>(rate * seconds);
    for (Path path : {Path::kPolling, Path::kCallback}) {
      const PhaseResult base = RunBaseline(path, rate, count);
      const PhaseResult lib = RunLibrary(libraryPort, path, rate, count);
      PrintRow(rate, path == Path::kPolling ? "polling" : "callback", count, base, lib);
    }
  }

  // The highest rate the library takes with no callback installed and no
  // datagram dropped by the kernel, one second per step.
  int sustained = 0;
  for (int rate : {10000, 20000, 50000, 100000, 200000}) {
    const PhaseResult lib = RunLibrary(libraryPort, Path::kPolling, rate, rate);
    std::printf("no callback, %6d Hz: %lld dropped of %d\n", rate, lib.drops, rate);
    if (lib.drops != 0) break;
    sustained = rate;
  }
  std::printf("highest rate without lost datagrams: %d Hz (steps 10k, 20k, 50k, 100k, 200k)\n",
              sustained);

  tr_Disconnect();
  simulator->stop();
  return 0;
}
