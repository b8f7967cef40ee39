// The settings of the UDP sockets, the same on every system.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/udp.h"

namespace tiravo::platform {

int ReceiveBufferBytesSetting(int defaultBytes) {
  const char* text = std::getenv("TIRAVO_RECEIVE_BUFFER_BYTES");
  if (text == nullptr || *text == '\0') return defaultBytes;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 1 || value > INT_MAX) return defaultBytes;
  return static_cast<int>(value);
}

}  // namespace tiravo::platform
