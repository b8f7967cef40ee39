/*
 * Opens IPv4 datagram sockets, moves datagrams through them, and provides an eventfd that wakes a
 * polling thread. A socket is created, bound and asked for its real address in one step, so a
 * constructed object already knows its local endpoint. The permission to leave loopback is stored
 * at that point and checked again on each send. Each descriptor has one owner that closes it, and
 * -1 marks a socket that was moved from.
 */
#include "udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace tiravo::sim {
namespace {

sockaddr_in toAddress(const Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  inet_pton(AF_INET, endpoint.address.c_str(), &address.sin_addr);
  return address;
}

Endpoint fromAddress(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return {text, ntohs(address.sin_port)};
}

// Reads errno while building the message, so nothing that could change errno may run between the
// failed call and this one.
[[noreturn]] void fail(const std::string& what, const Endpoint& endpoint) {
  throw std::runtime_error(what + " " + endpoint.text() + ": " + std::strerror(errno));
}

}  // namespace

UdpSocket UdpSocket::bound(const Endpoint& endpoint, bool allowNetwork) {
  if (!allowNetwork && !endpoint.isLoopback()) {
    throw std::runtime_error("not a loopback address: " + endpoint.text());
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) fail("cannot create a socket for", endpoint);
  // Room for bursts of commands and for fast streams.
  const int bufferBytes = 1 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
  const sockaddr_in address = toAddress(endpoint);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // close() may overwrite errno, so the bind error is kept and put back for the message.
    const int error = errno;
    ::close(fd);
    errno = error;
    fail("cannot bind", endpoint);
  }
  // With port 0 the system picks the port at bind time; asking the socket is how local() comes to
  // hold the real number.
  sockaddr_in actual{};
  socklen_t length = sizeof actual;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&actual), &length);
  return UdpSocket(fd, fromAddress(actual), allowNetwork);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      local_(std::move(other.local_)),
      allowNetwork_(other.allowNetwork_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    local_ = std::move(other.local_);
    allowNetwork_ = other.allowNetwork_;
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool UdpSocket::sendTo(const Endpoint& destination, std::string_view bytes) const {
  if (!allowNetwork_ && !destination.isLoopback()) return false;
  const sockaddr_in address = toAddress(destination);
  const ssize_t sent = ::sendto(fd_, bytes.data(), bytes.size(), 0,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // An empty datagram counts as sent, since 0 equals 0; an error gives -1, which matches no size.
  return sent == static_cast<ssize_t>(bytes.size());
}

std::optional<std::size_t> UdpSocket::receive(std::span<char> buffer, Endpoint& source) const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // MSG_DONTWAIT makes an empty queue return at once as an error. A datagram longer than the
  // buffer is cut to fit and its remainder is lost.
  const ssize_t received = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&address), &length);
  // `source` is left untouched here. A datagram of length 0 is not a failure and returns 0.
  if (received < 0) return std::nullopt;
  source = fromAddress(address);
  return static_cast<std::size_t>(received);
}

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

// No check for -1 is needed, because the constructor throws before such an object exists.
WakeSignal::~WakeSignal() { ::close(fd_); }

// Adds 1 to the eventfd counter, which makes the descriptor readable until someone reads it.
// Several raises before a read merge into one wake-up. The write can only be refused for a full
// counter when the descriptor is readable already, so the result is ignored.
void WakeSignal::raise() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

}  // namespace tiravo::sim
