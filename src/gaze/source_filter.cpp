/*
 * Decides by sender address which datagrams are handled. Configure stores the server and local
 * addresses and settles in advance whether the server is one of them; Accept then needs only
 * atomic loads and, for a local server, a scan of the list. Sources that match neither way raise a
 * count that Configure sets back to 0.
 */
#include "gaze/source_filter.h"

#include <algorithm>
#include <bit>

#include "gaze/gaze_module.h"

namespace tiravo {
namespace {

// 127.0.0.1 in network byte order, as the receive call reports it.
constexpr platform::Ipv4Address kLoopback =
    std::endian::native == std::endian::little ? 0x0100007Fu : 0x7F000001u;

}  // namespace

void DatagramSourceFilter::Configure(platform::Ipv4Address server,
                                     std::span<const platform::Ipv4Address> localAddresses) {
  const std::size_t count = std::min(localAddresses.size(), kMaxLocalAddresses);
  localCount_.store(0, std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i) {
    local_[i].store(localAddresses[i], std::memory_order_relaxed);
  }
  localCount_.store(count, std::memory_order_relaxed);
  server_.store(server, std::memory_order_relaxed);
  // IsLocal reads the list stored above, so this must come after the addresses and their count.
  serverIsLocal_.store(IsLocal(server), std::memory_order_relaxed);
  rejected_.store(0, std::memory_order_relaxed);
}

bool DatagramSourceFilter::IsLocal(platform::Ipv4Address address) const {
  if (address == kLoopback) return true;
  const std::size_t count = localCount_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i) {
    if (local_[i].load(std::memory_order_relaxed) == address) return true;
  }
  return false;
}

bool DatagramSourceFilter::Accept(platform::Ipv4Address source) {
  const platform::Ipv4Address server = server_.load(std::memory_order_relaxed);
  // While no server address is set, every source is rejected, even 127.0.0.1.
  if (server != platform::kInvalidIpv4Address) {
    if (source == server) return true;
    if (serverIsLocal_.load(std::memory_order_relaxed) && IsLocal(source)) return true;
  }
  rejected_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

DatagramSourceFilter& SourceFilter() { return Module<GazeModule>().sourceFilter; }

}  // namespace tiravo
