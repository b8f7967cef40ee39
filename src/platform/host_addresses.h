// The IPv4 addresses of this computer's network interfaces (loopback
// included), so callers can tell whether an address belongs to this computer.
//
// Linux: getifaddrs, in the order the kernel lists the interfaces.
//
// Contract: any thread, no lock held, never throws. An empty list when the
// interfaces cannot be read.
#pragma once

#include <vector>

#include "platform/udp.h"

namespace tiravo::platform {

std::vector<Ipv4Address> LocalIpv4Addresses();

}  // namespace tiravo::platform
