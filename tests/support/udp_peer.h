// A raw UDP peer for tests: bound to a loopback address on a free port, it
// records every datagram it receives with its arrival time and can send
// datagrams to any loopback endpoint. Used to stand where the tracking
// server or a foreign sender would be, without any library code.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tiravo::test {

struct ReceivedPacket {
  std::string bytes;
  std::chrono::steady_clock::time_point arrival;
};

class UdpPeer {
 public:
  // Binds `address` (e.g. "127.0.0.1" or "127.0.0.2") on port 0 or `port`.
  explicit UdpPeer(const std::string& address = "127.0.0.1", int port = 0);
  ~UdpPeer();
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  int port() const { return port_; }

  // Sends one datagram to address:port.
  bool SendTo(const std::string& address, int port, const std::string& bytes);

  // Called on the peer's thread for every datagram (after it is recorded).
  void OnReceive(std::function<void(const ReceivedPacket&)> handler);

  // Waits until at least `count` datagrams have arrived or the time is up.
  bool WaitForCount(size_t count, std::chrono::milliseconds limit);
  std::vector<ReceivedPacket> Received();

 private:
  void Run();

  int fd_ = -1;
  int port_ = 0;
  int wakePipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<ReceivedPacket> received_;
  std::function<void(const ReceivedPacket&)> handler_;
  std::thread thread_;
};

// A port that is free on 127.0.0.1 and that no other test process on this
// computer is given (reserved until this process ends); below the ephemeral
// range, so that no socket bound to port 0 takes it meanwhile.
int FreeUdpPort();

// Whether some process has bound 127.0.0.1:port within `limit` (it can no
// longer be bound here): a server program started in the background is up.
bool WaitUntilUdpPortBound(int port, std::chrono::milliseconds limit);

}  // namespace tiravo::test
