#include "udp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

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
  return Eventually(
      [port] {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local = Endpoint("127.0.0.1", port);
        const bool taken = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0;
        close(fd);
        return taken;
      },
      limit, std::chrono::milliseconds(5));
}

int FreeUdpPort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local = Endpoint("127.0.0.1", 0);
  bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  socklen_t length = sizeof local;
  getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  close(fd);
  return ntohs(local.sin_port);
}

}  // namespace tiravo::test
