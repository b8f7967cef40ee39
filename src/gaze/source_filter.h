// Which senders the receive loop listens to. Only the tracking server may
// feed the library with replies and data: a datagram from any other address
// is dropped before it is handled, and counted. When the server runs on this
// computer its datagrams may leave from any of this computer's addresses,
// so then every interface address (and 127.0.0.1) counts as the server's.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/udp.h"

namespace tiravo {

class DatagramSourceFilter {
 public:
  // More interface addresses than this are not kept (the first ones are).
  static constexpr std::size_t kMaxLocalAddresses = 64;

  // Set once per connection, before the receive loop starts: the server's
  // address and the IPv4 addresses of this computer's interfaces. Clears
  // the count of dropped datagrams.
  void Configure(platform::Ipv4Address server,
                 std::span<const platform::Ipv4Address> localAddresses);

  // True when a datagram from `source` may be handled; a false answer is
  // counted. Allocates nothing.
  bool Accept(platform::Ipv4Address source);

  // Datagrams dropped since the last Configure.
  std::uint64_t RejectedCount() const { return rejected_.load(std::memory_order_relaxed); }

 private:
  bool IsLocal(platform::Ipv4Address address) const;

  // Atomics so that a reconfiguration never races with the receive thread;
  // the values are independent, no ordering between them is needed.
  std::atomic<platform::Ipv4Address> server_{platform::kInvalidIpv4Address};
  std::atomic<bool> serverIsLocal_{false};
  std::array<std::atomic<platform::Ipv4Address>, kMaxLocalAddresses> local_{};
  std::atomic<std::size_t> localCount_{0};
  std::atomic<std::uint64_t> rejected_{0};
};

// The filter of the library's receive loop. Until it is configured it lets
// nothing through.
DatagramSourceFilter& SourceFilter();

}  // namespace tiravo
