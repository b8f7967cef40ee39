#include "udp_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "eventually.h"

namespace tiravo::test {
namespace {

sockaddr_in Endpoint(const std::string& address, int port) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &endpoint.sin_addr);
  return endpoint;
}

// Whether 127.0.0.1:port can be bound here now (it is released at once).
bool Bindable(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in local = Endpoint("127.0.0.1", port);
  const bool free = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  close(fd);
  return free;
}

}  // namespace

UdpPeer::UdpPeer(const std::string& address, int port) {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in local = Endpoint(address, port);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      pipe(wakePipe_) != 0) {
    throw std::runtime_error("UdpPeer: cannot bind " + address);
  }
  // Room for bursts of large datagrams (scene video frames).
  const int bufferBytes = 4 << 20;
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
  socklen_t length = sizeof local;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
  port_ = ntohs(local.sin_port);
  thread_ = std::thread([this] { Run(); });
}

UdpPeer::~UdpPeer() {
  char stop = 1;
  (void)!write(wakePipe_[1], &stop, 1);
  thread_.join();
  close(fd_);
  close(wakePipe_[0]);
  close(wakePipe_[1]);
}

void UdpPeer::Run() {
  std::vector<char> buffer(65536);
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
    if (n < 0) continue;
    ReceivedPacket packet{std::string(buffer.data(), static_cast<size_t>(n)),
                          std::chrono::steady_clock::now()};
    std::function<void(const ReceivedPacket&)> handler;
    {
      std::lock_guard guard(mutex_);
      received_.push_back(packet);
      handler = handler_;
    }
    arrived_.notify_all();
    if (handler) handler(packet);
  }
}

bool UdpPeer::SendTo(const std::string& address, int port, const std::string& bytes) {
  sockaddr_in to = Endpoint(address, port);
  return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
         static_cast<ssize_t>(bytes.size());
}

void UdpPeer::OnReceive(std::function<void(const ReceivedPacket&)> handler) {
  std::lock_guard guard(mutex_);
  handler_ = std::move(handler);
}

bool UdpPeer::WaitForCount(size_t count, std::chrono::milliseconds limit) {
  std::unique_lock guard(mutex_);
  return arrived_.wait_for(guard, limit, [&] { return received_.size() >= count; });
}

std::vector<ReceivedPacket> UdpPeer::Received() {
  std::lock_guard guard(mutex_);
  return received_;
}

bool WaitUntilUdpPortBound(int port, std::chrono::milliseconds limit) {
  return Eventually([port] { return !Bindable(port); }, limit, std::chrono::milliseconds(5));
}

namespace {

// The ports handed out lie below the kernel's ephemeral range, so that no
// socket bound to port 0 (a simulator's, another test's) is given one of
// them between its release here and its use. Test processes running at the
// same time on this computer share them through a lock file per port, held
// until the process ends.
constexpr int kFirstTestPort = 20000;
constexpr int kEndOfTestPorts = 32768;  // Linux's default first ephemeral port

int FirstEphemeralPort() {
  int first = kEndOfTestPorts;
  if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(range, "%d", &first) != 1) first = kEndOfTestPorts;
    std::fclose(range);
  }
  return first;
}

bool ReserveAcrossProcesses(int port) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string directory =
      std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/tiravo-test-ports";
  mkdir(directory.c_str(), 0777);
  const std::string path = directory + "/" + std::to_string(port);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return true;  // no lock possible: the bind check alone decides
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  static std::mutex heldLock;
  static std::vector<int> held;  // open, and so locked, until the process ends
  std::lock_guard guard(heldLock);
  held.push_back(fd);
  return true;
}

}  // namespace

int FreeUdpPort() {
  const int end = std::min(FirstEphemeralPort(), kEndOfTestPorts);
  static std::mutex pickLock;
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 10000; ++attempt) {
    int port = 0;
    {
      std::lock_guard guard(pickLock);
      port =
          kFirstTestPort + static_cast<int>(random() % static_cast<unsigned>(end - kFirstTestPort));
    }
    if (Bindable(port) && ReserveAcrossProcesses(port)) return port;
  }
  throw std::runtime_error("no free UDP port below the ephemeral range");
}

}  // namespace tiravo::test
