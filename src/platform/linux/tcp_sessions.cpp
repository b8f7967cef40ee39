// The process's sockets are its descriptors in /proc/self/fd.
#include "platform/tcp_sessions.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace tiravo::platform {

// Shuts down both directions of each IPv4 stream socket that has local port `port` and a peer, and
// returns how many shutdowns succeeded, 0 also when the folder can't be opened. The descriptors
// stay open: closing them is still up to their owners.
int ShutDownTcpConnectionsOnPort(std::uint16_t port) {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return 0;
  int count = 0;
  while (const dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // Skips "." and "..", which are no numbers, and the descriptor that this listing itself reads
    // through.
    if (end == entry->d_name || *end != '\0' || fd == dirfd(folder)) continue;
    struct stat status {};
    if (fstat(static_cast<int>(fd), &status) != 0 || !S_ISSOCK(status.st_mode)) continue;
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &length) != 0 ||
        type != SOCK_STREAM) {
      continue;
    }
    sockaddr_in local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    // A listening socket has no peer, so getpeername fails and a listener on the same port is left
    // alone.
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        local.sin_family != AF_INET || ntohs(local.sin_port) != port ||
        getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
      continue;
    }
    if (shutdown(static_cast<int>(fd), SHUT_RDWR) == 0) ++count;
  }
  closedir(folder);
  return count;
}

}  // namespace tiravo::platform
