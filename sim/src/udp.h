// Thin POSIX wrappers: a bound UDP socket and a wake-up signal for poll().
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "tiravo/sim/types.h"

namespace tiravo::sim {

class UdpSocket {
 public:
  // Binds to a loopback endpoint (port 0: any free one), or to any one when
  // `allowNetwork`; throws std::runtime_error on failure.
  static UdpSocket bound(const Endpoint& endpoint, bool allowNetwork = false);

  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  int fd() const { return fd_; }
  const Endpoint& local() const { return local_; }
  // Sends one datagram; refuses any address outside 127.0.0.0/8 unless the
  // socket was bound with the network allowed.
  bool sendTo(const Endpoint& destination, std::string_view bytes) const;
  // Reads one waiting datagram into `buffer`; its length and sender, or
  // nothing when none could be read.
  std::optional<std::size_t> receive(std::span<char> buffer, Endpoint& source) const;

 private:
  UdpSocket(int fd, Endpoint local, bool allowNetwork)
      : fd_(fd), local_(std::move(local)), allowNetwork_(allowNetwork) {}
  int fd_ = -1;
  Endpoint local_;
  bool allowNetwork_ = false;
};

// An eventfd that a thread blocked in poll() can be woken with.
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;
  int fd() const { return fd_; }
  void raise() const;

 private:
  int fd_ = -1;
};

}  // namespace tiravo::sim
