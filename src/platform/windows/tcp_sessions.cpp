#include "platform/tcp_sessions.h"

namespace tiravo::platform {

// Windows gives a process no list of its own sockets to go through.
int ShutDownTcpConnectionsOnPort(std::uint16_t) { return 0; }

}  // namespace tiravo::platform
