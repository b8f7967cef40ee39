// From the send of a picture's last fragment to the picture callback: the
// benchmark sends each picture's datagrams (a header, then the fragments)
// from a socket of its own to the library's port and times the first
// callback after the last one. The library must be connected, with its
// callback set to CallbackLatency::Arrived and the server's own stream
// stopped.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"

namespace bench {

class CallbackLatency {
 public:
  using Clock = std::chrono::steady_clock;

  static void TR_API Arrived(ImageStruct) {
    const auto now = Clock::now();
    std::lock_guard guard(Store().lock);
    Store().arrivals.push_back(now);
  }

  // Sends the pictures in turn, `count` in all, `pause` apart; prints p50
  // and p99 in microseconds after `label`.
  static void Measure(const char* label, int libraryPort,
                      const std::vector<std::vector<std::string>>& pictures, int count,
                      std::chrono::milliseconds pause) {
    Print(label, Alternate({libraryPort}, pictures, count, pause)[0], count);
  }

  // Sends each picture to every port in turn, waiting for its arrival (a
  // call of Arrived) before the next send, `count` pictures in all, `pause`
  // apart: a baseline receiver beside the library sees the same stream on
  // the same machine at the same moments. The latencies of each port, in
  // microseconds.
  static std::vector<std::vector<std::int64_t>> Alternate(
      const std::vector<int>& ports, const std::vector<std::vector<std::string>>& pictures,
      int count, std::chrono::milliseconds pause) {
    using namespace std::chrono_literals;
    std::vector<int> sockets;
    for (const int port : ports) {
      const int fd = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      to.sin_port = htons(static_cast<std::uint16_t>(port));
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
      sockets.push_back(fd);
    }
    std::vector<std::vector<std::int64_t>> latencies(ports.size());
    for (int i = 0; i < count; ++i) {
      const std::vector<std::string>& datagrams =
          pictures[static_cast<std::size_t>(i) % pictures.size()];
      for (std::size_t p = 0; p < sockets.size(); ++p) {
        {
          std::lock_guard guard(Store().lock);
          Store().arrivals.clear();
        }
        Clock::time_point sent;
        for (const std::string& datagram : datagrams) {
          sent = Clock::now();
          send(sockets[p], datagram.data(), datagram.size(), 0);
        }
        const auto end = sent + 500ms;
        while (Clock::now() < end) {
          std::this_thread::sleep_for(50us);
          std::lock_guard guard(Store().lock);
          if (!Store().arrivals.empty()) {
            latencies[p].push_back(
                std::chrono::duration_cast<std::chrono::microseconds>(Store().arrivals[0] - sent)
                    .count());
            break;
          }
        }
        std::this_thread::sleep_for(pause);
      }
    }
    for (const int fd : sockets) close(fd);
    return latencies;
  }

  // "label, N of count pictures: p50 .. us, p99 .. us"
  static void Print(const char* label, const std::vector<std::int64_t>& latencies, int count) {
    std::printf("%s, %zu of %d pictures: p50 %lld us, p99 %lld us\n", label, latencies.size(),
                count, static_cast<long long>(Percentile(latencies, 0.5)),
                static_cast<long long>(Percentile(latencies, 0.99)));
  }

  static std::int64_t Percentile(std::vector<std::int64_t> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
  }

 private:
  struct Arrivals {
    std::mutex lock;
    std::vector<Clock::time_point> arrivals;
  };
  static Arrivals& Store() {
    static Arrivals store;
    return store;
  }
};

}  // namespace bench
