// Loopback UDP sockets for the benchmarks that play the tracking server.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace tiravo::bench {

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

}  // namespace tiravo::bench
