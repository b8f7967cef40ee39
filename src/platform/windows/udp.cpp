// UDP sockets on Windows (WinSock 2). WinSock is started once, at the first
// socket, not while the library loads: WSAStartup may load DLLs, which must
// not happen under the loader lock. A receive waits on the socket's own
// event (WSAEventSelect for FD_READ) and the wake events together with
// WaitForMultipleObjects; the socket then stays non-blocking. WinSock keeps
// no count of the datagrams it dropped at a full receive buffer: the drop
// count is not available, and every datagram reports a total of 0.
#include "platform/udp.h"

// The Windows headers in the order they need.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>
// clang-format on

#include <cstdio>

namespace tiravo::platform {
namespace {

sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(endpoint.port));
  address.sin_addr.s_addr = endpoint.address;
  return address;
}

// 0 when WinSock is ready, else WSAStartup's error.
int StartWinSock() {
  static const int error = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 0), &data);
  }();
  return error;
}

}  // namespace

Ipv4Address ParseIpv4(const char* text) { return inet_addr(text); }

std::string FormatIpv4(Ipv4Address address) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

UdpSocket::~UdpSocket() { Close(); }

bool UdpSocket::Open() {
  Close();
  if (int error = StartWinSock(); error != 0) {
    lastError_ = error;
    return false;
  }
  const SOCKET s = WSASocketW(AF_INET, SOCK_DGRAM, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) {
    lastError_ = WSAGetLastError();
    return false;
  }
  readable_ = WSACreateEvent();
  if (readable_ == WSA_INVALID_EVENT) {
    lastError_ = WSAGetLastError();
    closesocket(s);
    readable_ = nullptr;
    return false;
  }
  fd_ = s;
  return true;
}

bool UdpSocket::Connect(const Ipv4Endpoint& peer) {
  sockaddr_in address = ToSockaddr(peer);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
  lastError_ = WSAGetLastError();
  return false;
}

bool UdpSocket::Bind(const Ipv4Endpoint& local) {
  sockaddr_in address = ToSockaddr(local);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
  lastError_ = WSAGetLastError();
  return false;
}

bool UdpSocket::SetReceiveBufferSize(int bytes) {
  if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes) ==
      0) {
    return true;
  }
  lastError_ = WSAGetLastError();
  return false;
}

bool UdpSocket::EnableDropCount() {
  lastError_ = WSAENOPROTOOPT;
  return false;
}

bool UdpSocket::Send(std::string_view first, std::string_view second) {
  WSABUF parts[2] = {{static_cast<ULONG>(first.size()), const_cast<char*>(first.data())},
                     {static_cast<ULONG>(second.size()), const_cast<char*>(second.data())}};
  const DWORD count = second.empty() ? 1 : 2;
  const std::size_t length = first.size() + second.size();
  bool staleErrorCleared = false;
  for (;;) {
    DWORD sent = 0;
    const int result = WSASend(fd_, parts, count, &sent, 0, nullptr, nullptr);
    if (result == 0 && sent == length) return true;
    const int error = result == 0 ? WSAEMSGSIZE : WSAGetLastError();
    // With the socket non-blocking (after a receive set it so) a full send
    // buffer asks to try again; a datagram is never sent in part.
    if (error == WSAEWOULDBLOCK) {
      Sleep(0);
      continue;
    }
    // An earlier datagram's "port unreachable", reported on this send.
    if (error == WSAECONNRESET && !staleErrorCleared) {
      staleErrorCleared = true;
      peerRefused_ = true;
      continue;
    }
    lastError_ = error;
    return false;
  }
}

ReceiveStatus UdpSocket::Receive(std::span<DatagramSlot> slots, std::size_t& count,
                                 std::initializer_list<const Event*> wake) {
  count = 0;
  if (fd_ == kNoSocket) return ReceiveStatus::kClosed;
  if (slots.empty() || wake.size() > kMaxWakeEvents) {
    lastError_ = WSAEINVAL;
    return ReceiveStatus::kError;
  }
  // One datagram a receive: WinSock has no call that takes several.
  DatagramSlot& slot = slots[0];
  slot.dropTotal = 0;
  HANDLE handles[1 + kMaxWakeEvents] = {readable_};
  DWORD handleCount = 1;
  for (const Event* event : wake) handles[handleCount++] = event->native_handle();
  if (WSAEventSelect(fd_, readable_, FD_READ) != 0) {
    lastError_ = WSAGetLastError();
    return ReceiveStatus::kError;
  }
  for (;;) {
    for (const Event* event : wake) {
      if (event->IsSet()) return ReceiveStatus::kWoken;
    }
    // A datagram that is already waiting is taken at once; wait only when
    // the socket is empty.
    sockaddr_in from{};
    int fromLength = sizeof from;
    const int received =
        recvfrom(fd_, static_cast<char*>(slot.buffer), static_cast<int>(slot.capacity), 0,
                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received >= 0) {
      slot.length = static_cast<std::size_t>(received);
      slot.source = from.sin_addr.s_addr;
      count = 1;
      return ReceiveStatus::kDatagram;
    }
    const int error = WSAGetLastError();
    if (error == WSAEMSGSIZE) {
      // Longer than the buffer: WinSock fills it and drops the rest.
      slot.length = slot.capacity;
      slot.source = from.sin_addr.s_addr;
      count = 1;
      return ReceiveStatus::kDatagram;
    }
    // An earlier datagram's "port unreachable": no datagram, receive on.
    if (error == WSAECONNRESET) continue;
    if (error != WSAEWOULDBLOCK) {
      lastError_ = error;
      return ReceiveStatus::kError;
    }
    const DWORD result = WaitForMultipleObjects(handleCount, handles, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0) {
      WSAResetEvent(readable_);
      continue;
    }
    if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handleCount) {
      // The wait consumed an auto-reset wake event; it is only to be tested.
      const Event* woken = wake.begin()[result - WAIT_OBJECT_0 - 1];
      if (woken->mode() == ResetMode::kAuto) SetEvent(woken->native_handle());
      return ReceiveStatus::kWoken;
    }
    lastError_ = static_cast<int>(GetLastError());
    return ReceiveStatus::kError;
  }
}

bool UdpSocket::Close() {
  if (fd_ == kNoSocket) return true;
  const int result = closesocket(fd_);
  if (result != 0) lastError_ = WSAGetLastError();
  fd_ = kNoSocket;
  if (readable_ != nullptr) WSACloseEvent(readable_);
  readable_ = nullptr;
  return result == 0;
}

int UdpSocket::LocalPort() const {
  sockaddr_in address{};
  int length = sizeof address;
  if (fd_ == kNoSocket || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

}  // namespace tiravo::platform
