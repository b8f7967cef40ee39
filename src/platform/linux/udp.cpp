#include "platform/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tiravo::platform {
namespace {

sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(endpoint.port));
  address.sin_addr.s_addr = endpoint.address;
  return address;
}

// The drop count that came with a datagram. The system adds it only once
// the socket has dropped something, so none means 0.
std::uint32_t DropTotalOf(msghdr& message) {
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
       header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SO_RXQ_OVFL &&
        header->cmsg_len >= CMSG_LEN(sizeof(std::uint32_t))) {
      std::uint32_t total = 0;
      std::memcpy(&total, CMSG_DATA(header), sizeof total);
      return total;
    }
  }
  return 0;
}

}  // namespace

Ipv4Address ParseIpv4(const char* text) { return inet_addr(text); }

std::string FormatIpv4(Ipv4Address address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr in{address};
  inet_ntop(AF_INET, &in, text, sizeof text);
  return text;
}

UdpSocket::~UdpSocket() { Close(); }

bool UdpSocket::Open() {
  Close();
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) lastError_ = errno;
  return fd_ >= 0;
}

bool UdpSocket::Connect(const Ipv4Endpoint& peer) {
  sockaddr_in address = ToSockaddr(peer);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
  lastError_ = errno;
  return false;
}

bool UdpSocket::Bind(const Ipv4Endpoint& local) {
  sockaddr_in address = ToSockaddr(local);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
  lastError_ = errno;
  return false;
}

bool UdpSocket::SetReceiveBufferSize(int bytes) {
  if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0) return true;
  lastError_ = errno;
  return false;
}

bool UdpSocket::EnableDropCount() {
  const int on = 1;
  if (setsockopt(fd_, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0) return true;
  lastError_ = errno;
  return false;
}

bool UdpSocket::Send(std::string_view first, std::string_view second) {
  iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                    {const_cast<char*>(second.data()), second.size()}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = second.empty() ? 1 : 2;
  const std::size_t length = first.size() + second.size();
  bool staleErrorCleared = false;
  for (;;) {
    ssize_t sent = sendmsg(fd_, &message, MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(length)) return true;
    if (sent < 0 && errno == EINTR) continue;
    // A connected datagram socket reports an earlier datagram's "port
    // unreachable" on the next send, which then did not go out: try once more.
    if (sent < 0 && errno == ECONNREFUSED && !staleErrorCleared) {
      staleErrorCleared = true;
      peerRefused_ = true;
      continue;
    }
    lastError_ = sent < 0 ? errno : EMSGSIZE;
    return false;
  }
}

ReceiveStatus UdpSocket::Receive(void* buffer, std::size_t capacity, std::size_t& length,
                                 Ipv4Address& source, std::uint32_t& dropTotal,
                                 std::initializer_list<const Event*> wake) {
  if (fd_ < 0) return ReceiveStatus::kClosed;
  pollfd fds[4] = {{fd_, POLLIN, 0}};
  nfds_t count = 1;
  for (const Event* event : wake) {
    if (count == std::size(fds)) break;
    fds[count++] = pollfd{event->native_handle(), POLLIN, 0};
  }
  for (;;) {
    for (const Event* event : wake) {
      if (event->IsSet()) return ReceiveStatus::kWoken;
    }
    // A datagram that is already waiting is taken at once: one system call
    // per datagram while a stream runs; poll only when the socket is empty.
    sockaddr_in from{};
    iovec part{buffer, capacity};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(std::uint32_t))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received = recvmsg(fd_, &message, MSG_DONTWAIT);
    if (received >= 0) {
      length = static_cast<std::size_t>(received);
      source = from.sin_addr.s_addr;
      dropTotal = DropTotalOf(message);
      return ReceiveStatus::kDatagram;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      lastError_ = errno;
      return ReceiveStatus::kError;
    }
    int ready = poll(fds, count, -1);
    if (ready < 0 && errno != EINTR) {
      lastError_ = errno;
      return ReceiveStatus::kError;
    }
    if (ready > 0 && (fds[0].revents & POLLNVAL)) {
      lastError_ = EBADF;
      return ReceiveStatus::kError;
    }
    for (nfds_t i = 1; i < count; ++i) {
      if (fds[i].revents & POLLIN) return ReceiveStatus::kWoken;
    }
  }
}

bool UdpSocket::Close() {
  if (fd_ < 0) return true;
  int result = close(fd_);
  fd_ = -1;
  if (result != 0) lastError_ = errno;
  return result == 0;
}

int UdpSocket::LocalPort() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

}  // namespace tiravo::platform
