// What the loopback benchmarks share: the clock they stamp with, bound UDP
// sockets, a paced sender of stamped datagrams, kernel drop counts and the
// latency percentiles.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline std::int64_t NowMicros() {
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

  // One datagram to a loopback port.
  void SendTo(int toPort, const std::string& text) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(toPort));
    sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
};

inline int FreeUdpPort() {
  UdpSocket probe;
  return probe.port;
}

// Datagrams the kernel dropped at the loopback socket of this local port.
inline long long KernelDrops(int port) {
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

// Sends `count` datagrams to `port` at `rate` Hz on absolute deadlines;
// A stamped binocular sample (LYN form, both eyes with eye positions), for
// SendStream: every value the sample path decodes.
inline int StampedBinocularSample(int, std::int64_t stamp, char* text, std::size_t size) {
  return std::snprintf(text, size,
                       "ET_SPL %lld b 512.5 515.25 384.25 380.5 3.5 3.6 3.5 3.6 -30.1 29.8 "
                       "1.2 1.3 640.5 641.25\n",
                       static_cast<long long>(stamp));
}

// `format(i, stamp, text, size)` writes datagram i, stamped now, and returns
// its length.
template <class Format>
void SendStream(int port, int rate, int count, Format format) {
  UdpSocket sender;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  connect(sender.fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  const auto period = std::chrono::nanoseconds(1'000'000'000LL / rate);
  auto deadline = Clock::now();
  char text[128];
  for (int i = 0; i < count; ++i) {
    deadline += period;
    // Sleep most of the period, spin the last stretch for an exact pace.
    if (deadline - Clock::now() > 200us) std::this_thread::sleep_until(deadline - 150us);
    while (Clock::now() < deadline) {
    }
    const int length = format(i, NowMicros(), text, sizeof text);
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

}  // namespace bench
