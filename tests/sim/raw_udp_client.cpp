/*
 * Exchanges loopback UDP datagrams with a simulator and provides the fixture and temporary folder
 * that the tests build on. Each client has one socket, bound on construction; ask sends a command
 * and waits through receiveWord and receiveMatching, which end in receive, where the socket is
 * polled and read. Datagrams skipped during such a wait are gone, so a test that needs them must
 * use collect instead. In the fixture, startSimulator has to run before ask, send or sync, which
 * all use the simulator it creates.
 */
#include "raw_udp_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace tiravo::sim::test {
namespace {

// Expects a dotted IPv4 address; host names are not resolved.
sockaddr_in toAddress(const Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  inet_pton(AF_INET, endpoint.address.c_str(), &address.sin_addr);
  return address;
}

}  // namespace

RawUdpClient::RawUdpClient() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  if (fd_ < 0) throw std::runtime_error("socket");
  // Asks for 4 MiB, so that a sample stream can queue up while the test is not reading. The system
  // may grant less.
  const int bufferBytes = 4 << 20;
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
  // Port 0 lets the system choose a free port, which endpoint() reads back with getsockname.
  const sockaddr_in address = toAddress({"127.0.0.1", 0});
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("bind");
  }
}

RawUdpClient::~RawUdpClient() { ::close(fd_); }

Endpoint RawUdpClient::endpoint() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  return {"127.0.0.1", ntohs(address.sin_port)};
}

void RawUdpClient::sendBytes(const Endpoint& to, std::string_view bytes) const {
  // On failure this returns from the function, so nothing is sent to an address outside loopback.
  ASSERT_TRUE(to.isLoopback());
  const sockaddr_in address = toAddress(to);
  ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
           sizeof address);
}

std::optional<Datagram> RawUdpClient::receive(std::chrono::milliseconds timeout) const {
  pollfd watched{fd_, POLLIN, 0};
  // A timeout (0) and an error (-1) both come back as no datagram.
  if (::poll(&watched, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  // Larger than the largest UDP payload over IPv4, 65507 bytes, so no datagram is cut short.
  std::string buffer(65536, '\0');
  sockaddr_in address{};
  socklen_t length = sizeof address;
  const ssize_t received = ::recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                      reinterpret_cast<sockaddr*>(&address), &length);
  if (received < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(received));
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  // The arrival time is taken after the read; a datagram that waited in the socket buffer carries
  // the later time.
  return Datagram{std::move(buffer), {text, ntohs(address.sin_port)}, Clock::now()};
}

std::optional<Datagram> RawUdpClient::receiveMatching(
    const std::function<bool(const Datagram&)>& matches, std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Zero is let through: the rest is cut to whole milliseconds, and a last poll without waiting
    // still picks up a datagram that is already there.
    if (left.count() < 0) return std::nullopt;
    auto datagram = receive(left);
    if (!datagram) return std::nullopt;
    if (matches(*datagram)) return datagram;
  }
}

std::optional<Datagram> RawUdpClient::receiveWord(std::string_view word,
                                                  std::chrono::milliseconds timeout) const {
  return receiveMatching([word](const Datagram& d) { return startsWith(d.text, word); }, timeout);
}

std::vector<Datagram> RawUdpClient::collect(std::chrono::milliseconds duration) const {
  std::vector<Datagram> result;
  const auto deadline = Clock::now() + duration;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (auto datagram = receive(left)) result.push_back(std::move(*datagram));
  }
  return result;
}

// Each datagram that begins with the word restarts the quiet period; others do not. The limit is
// checked between waits, so with the defaults a call can take up to about 10.3 seconds.
bool RawUdpClient::waitForQuiet(std::string_view word, std::chrono::milliseconds quiet,
                                std::chrono::milliseconds limit) const {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (!receiveWord(word, quiet)) return true;
  }
  return false;
}

std::optional<std::string> RawUdpClient::ask(const Endpoint& to, std::string_view command,
                                             std::string_view word,
                                             std::chrono::milliseconds timeout) const {
  send(to, command);
  // Any queued datagram with this word counts as the reply, including a late answer to an earlier
  // question.
  auto reply = receiveWord(word, timeout);
  if (!reply) return std::nullopt;
  return reply->text;
}

void RawUdpClient::drain() const {
  while (receive(0ms)) {
  }
}

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a shorter text, and an empty prefix matches everything.
  return text.substr(0, prefix.size()) == prefix;
}

void SimulatorTest::startSimulator(SimulatorConfig config) {
  // Both endpoints override what the caller's config says.
  config.listen = {"127.0.0.1", 0};
  config.reply = client.endpoint();
  sim = std::make_unique<Simulator>(std::move(config));
  sim->start();
}

void SimulatorTest::sync() { ASSERT_TRUE(ask("ET_PNG", "ET_PNG").has_value()); }

TemporaryFolder::TemporaryFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tiravo-sim-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern then holds the real folder name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tiravo::sim::test
