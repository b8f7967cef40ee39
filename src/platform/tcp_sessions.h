// The TCP connections of this process on a local port.
#pragma once

#include <cstdint>

namespace tiravo::platform {

// Shuts down (FIN to the peer, both directions) every connected IPv4 TCP
// socket of this process whose local port is `port`, without closing it:
// its owner still closes it. For connections that a library has left open
// after ending the server on that port. Returns how many it shut down; 0
// where the system gives no list of its sockets (Windows).
int ShutDownTcpConnectionsOnPort(std::uint16_t port);

}  // namespace tiravo::platform
