#include "platform/host_addresses.h"

// The Windows headers in the order they need.
// clang-format off
#include <winsock2.h>
#include <iphlpapi.h>
#include <windows.h>
// clang-format on

#include <vector>

namespace tiravo::platform {

std::vector<Ipv4Address> LocalIpv4Addresses() {
  std::vector<Ipv4Address> addresses;
  try {
    // The adapter list can grow between the size query and the read: retry.
    std::vector<unsigned char> storage(16 * 1024);
    ULONG size = static_cast<ULONG>(storage.size());
    constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                             GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
      storage.resize(size);
      result = GetAdaptersAddresses(AF_INET, kFlags, nullptr,
                                    reinterpret_cast<IP_ADAPTER_ADDRESSES*>(storage.data()), &size);
    }
    if (result != NO_ERROR) return addresses;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(storage.data());
         adapter != nullptr; adapter = adapter->Next) {
      for (IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
           unicast = unicast->Next) {
        const SOCKADDR* address = unicast->Address.lpSockaddr;
        if (address == nullptr || address->sa_family != AF_INET) continue;
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
      }
    }
  } catch (...) {
    addresses.clear();  // out of memory: no list rather than a part of it
  }
  return addresses;
}

}  // namespace tiravo::platform
