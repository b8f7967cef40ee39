// UDP sockets of the platform layer: IPv4 datagram sockets, one datagram
// per send, as many waiting datagrams per receive as the caller has room
// for (Linux; one on Windows).
//
// Contract: a UdpSocket is opened, connected or bound, and closed by one
// thread at a time (the connection functions). Send and Receive may run on
// other threads while the socket is open (Receive on one thread at a
// time); the owner of the socket makes
// sure that no Send or Receive is in progress when it closes it (the link
// guards that with its own lock). Results are plain booleans; LastError
// gives the system error code of the last failure for the log.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/sync.h"

namespace tiravo::platform {

// An IPv4 address in network byte order, as inet_addr gives it.
using Ipv4Address = std::uint32_t;

inline constexpr Ipv4Address kInvalidIpv4Address = 0xFFFFFFFFu;

// Converts dotted text as inet_addr does; kInvalidIpv4Address when the text
// is not an address (as inet_addr, "255.255.255.255" gives the same value).
Ipv4Address ParseIpv4(const char* text);

// Dotted text of an address, as inet_ntoa writes it.
std::string FormatIpv4(Ipv4Address address);

// The receive buffer size that TIRAVO_RECEIVE_BUFFER_BYTES asks for (a
// whole number of bytes, 1 or more), else `defaultBytes`. Read at each call.
int ReceiveBufferBytesSetting(int defaultBytes);

struct Ipv4Endpoint {
  Ipv4Address address = 0;
  int port = 0;  // host byte order
};

enum class ReceiveStatus {
  kDatagram,  // a datagram was received
  kWoken,     // the wake event was set
  kClosed,    // the socket is not open
  kError,     // the receive call failed
};

// Where one received datagram goes, and what came. A datagram longer than
// `capacity` is cut to it.
struct DatagramSlot {
  void* buffer = nullptr;
  std::size_t capacity = 0;
  // Filled by the receive:
  std::size_t length = 0;
  Ipv4Address source = 0;
  // The socket's count of dropped datagrams when this one was queued (0
  // without EnableDropCount; the count wraps at 2^32).
  std::uint32_t dropTotal = 0;
};

// The most datagrams one receive takes, and the most wake events it tests.
inline constexpr std::size_t kMaxReceiveBatch = 16;
inline constexpr std::size_t kMaxWakeEvents = 2;

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Creates the datagram socket (close-on-exec).
  bool Open();
  bool Connect(const Ipv4Endpoint& peer);
  bool Bind(const Ipv4Endpoint& local);
  bool SetReceiveBufferSize(int bytes);
  // Asks the system to report, with each received datagram, how many
  // datagrams it has dropped at this socket so far (its buffer was full).
  // False where the system keeps no such count (Windows).
  bool EnableDropCount();
  // Sends `first` followed by `second` as one datagram on a connected
  // socket (two parts save the caller a copy to add a terminator).
  bool Send(std::string_view first, std::string_view second = {});
  // Waits until a datagram is there or one of the `wake` events (at most
  // two) is set, then takes the datagrams that are waiting, one per slot
  // (at least one; on Windows exactly one). The events are only tested,
  // never consumed; on Linux the first receive after Open adds them to the
  // socket's wait set (a later receive with other events replaces them), so
  // they must live while the socket is open. On kDatagram, `count` slots
  // are filled, in arrival order.
  ReceiveStatus Receive(std::span<DatagramSlot> slots, std::size_t& count,
                        std::initializer_list<const Event*> wake);
  // Closes the socket; true when there was none or closing worked.
  bool Close();

  bool IsOpen() const { return fd_ != kNoSocket; }
  // The port the socket is bound to (useful after binding port 0).
  int LocalPort() const;
  int LastError() const { return lastError_; }
  // True once after a send on this connected socket learnt that the peer
  // refused an earlier datagram (nothing listens at its port): the system
  // reports that on the next send, which Send then repeats. The report is
  // consumed. Safe beside concurrent sends.
  bool TakeRefusal() {
    return peerRefused_.load(std::memory_order_relaxed) && peerRefused_.exchange(false);
  }

 private:
#ifdef _WIN32
  // A WinSock SOCKET, and the event that its arrivals set while a receive waits.
  using NativeSocket = std::uintptr_t;
  static constexpr NativeSocket kNoSocket = ~NativeSocket{0};
  void* readable_ = nullptr;
#else
  using NativeSocket = int;
  static constexpr NativeSocket kNoSocket = -1;
  // Adds the wake events to the wait set (made at the first receive) unless
  // they are in it already; false when the system refused.
  bool WatchWakeEvents(std::initializer_list<const Event*> wake);
  // An epoll set of the socket and the wake events (their eventfds), so
  // that a receive waits on one descriptor with nothing to register.
  int waitSet_ = -1;
  int watchedWake_[kMaxWakeEvents] = {-1, -1};
  std::size_t watchedWakeCount_ = 0;
  // The last receive filled every slot: more may be waiting, so the next
  // one takes them before it waits. Receiving thread only.
  bool mayHoldMore_ = false;
#endif
  NativeSocket fd_ = kNoSocket;
  int lastError_ = 0;
  std::atomic<bool> peerRefused_{false};
};

}  // namespace tiravo::platform
