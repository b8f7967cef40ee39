#include "platform/host_addresses.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace tiravo::platform {

std::vector<Ipv4Address> LocalIpv4Addresses() {
  std::vector<Ipv4Address> addresses;
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return addresses;
  try {
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
      sockaddr_in address{};
      std::memcpy(&address, entry->ifa_addr, sizeof address);
      addresses.push_back(address.sin_addr.s_addr);
    }
  } catch (...) {
    addresses.clear();  // out of memory: no list rather than a part of it
  }
  freeifaddrs(interfaces);
  return addresses;
}

}  // namespace tiravo::platform
