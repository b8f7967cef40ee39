#include "platform/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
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

bool UdpSocket::WatchWakeEvents(std::initializer_list<const Event*> wake) {
  const auto watched = [&] {
    if (wake.size() != watchedWakeCount_) return false;
    std::size_t i = 0;
    for (const Event* event : wake) {
      if (event->native_handle() != watchedWake_[i++]) return false;
    }
    return true;
  };
  if (waitSet_ >= 0 && watched()) return true;
  if (waitSet_ < 0) {
    waitSet_ = epoll_create1(EPOLL_CLOEXEC);
    epoll_event readable{};
    readable.events = EPOLLIN;
    readable.data.fd = fd_;
    if (waitSet_ < 0 || epoll_ctl(waitSet_, EPOLL_CTL_ADD, fd_, &readable) != 0) {
      lastError_ = errno;
      return false;
    }
  }
  for (std::size_t i = 0; i < watchedWakeCount_; ++i) {
    epoll_ctl(waitSet_, EPOLL_CTL_DEL, watchedWake_[i], nullptr);
  }
  watchedWakeCount_ = 0;
  for (const Event* event : wake) {
    epoll_event set{};
    set.events = EPOLLIN;
    set.data.fd = event->native_handle();
    if (epoll_ctl(waitSet_, EPOLL_CTL_ADD, set.data.fd, &set) != 0) {
      lastError_ = errno;
      return false;
    }
    watchedWake_[watchedWakeCount_++] = set.data.fd;
  }
  return true;
}

ReceiveStatus UdpSocket::Receive(std::span<DatagramSlot> slots, std::size_t& count,
                                 std::initializer_list<const Event*> wake) {
  count = 0;
  if (fd_ < 0) return ReceiveStatus::kClosed;
  if (slots.empty() || wake.size() > kMaxWakeEvents) {
    lastError_ = EINVAL;
    return ReceiveStatus::kError;
  }
  if (!WatchWakeEvents(wake)) return ReceiveStatus::kError;
  const std::size_t room = std::min(slots.size(), kMaxReceiveBatch);
  sockaddr_in from[kMaxReceiveBatch];
  iovec parts[kMaxReceiveBatch];
  alignas(cmsghdr) unsigned char control[kMaxReceiveBatch][CMSG_SPACE(sizeof(std::uint32_t))];
  mmsghdr messages[kMaxReceiveBatch];
  bool readable = mayHoldMore_;
  for (;;) {
    for (const Event* event : wake) {
      if (event->IsSet()) return ReceiveStatus::kWoken;
    }
    // Only once the socket has shown a datagram (or a full batch may have
    // left more): a receive that finds nothing would cost a system call.
    if (readable) {
      for (std::size_t i = 0; i < room; ++i) {
        from[i] = sockaddr_in{};
        parts[i] = iovec{slots[i].buffer, slots[i].capacity};
        messages[i] = mmsghdr{};
        msghdr& message = messages[i].msg_hdr;
        message.msg_name = &from[i];
        message.msg_namelen = sizeof from[i];
        message.msg_iov = &parts[i];
        message.msg_iovlen = 1;
        message.msg_control = control[i];
        message.msg_controllen = sizeof control[i];
      }
      const int received =
          recvmmsg(fd_, messages, static_cast<unsigned int>(room), MSG_DONTWAIT, nullptr);
      if (received > 0) {
        count = static_cast<std::size_t>(received);
        for (std::size_t i = 0; i < count; ++i) {
          slots[i].length = messages[i].msg_len;
          slots[i].source = from[i].sin_addr.s_addr;
          slots[i].dropTotal = DropTotalOf(messages[i].msg_hdr);
        }
        mayHoldMore_ = count == room;
        return ReceiveStatus::kDatagram;
      }
      if (received < 0 && errno == EINTR) continue;
      if (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        lastError_ = errno;
        return ReceiveStatus::kError;
      }
      mayHoldMore_ = false;
    }
    epoll_event ready[1 + kMaxWakeEvents];
    const int events = epoll_wait(waitSet_, ready, static_cast<int>(std::size(ready)), -1);
    if (events < 0 && errno != EINTR) {
      lastError_ = errno;
      return ReceiveStatus::kError;
    }
    readable = false;
    for (int i = 0; i < events; ++i) {
      if (ready[i].data.fd != fd_) return ReceiveStatus::kWoken;
      readable = true;
    }
  }
}

bool UdpSocket::Close() {
  if (waitSet_ >= 0) close(waitSet_);
  waitSet_ = -1;
  watchedWakeCount_ = 0;
  mayHoldMore_ = false;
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
