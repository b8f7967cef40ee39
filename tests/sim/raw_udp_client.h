// A bare UDP peer for talking to the simulator in tests, plus a fixture that
// starts a simulator replying to it. Every wait is bounded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tiravo/sim/simulator.h"
#include "text_files.h"

namespace tiravo::sim::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Datagram {
  std::string text;
  Endpoint source;
  Clock::time_point arrival;
};

class RawUdpClient {
 public:
  RawUdpClient();
  ~RawUdpClient();
  RawUdpClient(const RawUdpClient&) = delete;
  RawUdpClient& operator=(const RawUdpClient&) = delete;

  Endpoint endpoint() const;
  // Sends the bytes as they are.
  void sendBytes(const Endpoint& to, std::string_view bytes) const;
  // Sends a command the way the client library does: the text and a line feed.
  void send(const Endpoint& to, std::string_view command) const {
    sendBytes(to, std::string(command) + "\n");
  }
  std::optional<Datagram> receive(std::chrono::milliseconds timeout) const;
  // The first datagram that matches within the timeout; others are skipped.
  std::optional<Datagram> receiveMatching(const std::function<bool(const Datagram&)>& matches,
                                          std::chrono::milliseconds timeout) const;
  std::optional<Datagram> receiveWord(std::string_view word,
                                      std::chrono::milliseconds timeout) const;
  // Everything that arrives during `duration`.
  std::vector<Datagram> collect(std::chrono::milliseconds duration) const;
  // True once `quiet` passes without a datagram that begins with `word`
  // ("" for any), within `limit` in all: a stopped stream may still send
  // what was on its way (slow under a sanitizer), then nothing.
  bool waitForQuiet(std::string_view word, std::chrono::milliseconds quiet = 300ms,
                    std::chrono::milliseconds limit = 10000ms) const;
  // Sends the command and waits for a datagram that begins with `word`.
  std::optional<std::string> ask(const Endpoint& to, std::string_view command,
                                 std::string_view word,
                                 std::chrono::milliseconds timeout = 1000ms) const;
  void drain() const;

 private:
  int fd_ = -1;
};

inline std::vector<std::string> splitTokens(std::string_view text) {
  return tiravo::test::SplitTokens(text);
}
bool startsWith(std::string_view text, std::string_view prefix);

// Starts a simulator on a free port that replies to its own raw client.
class SimulatorTest : public ::testing::Test {
 protected:
  void startSimulator(SimulatorConfig config = {});
  std::optional<std::string> ask(std::string_view command, std::string_view word,
                                 std::chrono::milliseconds timeout = 1000ms) {
    return client.ask(sim->listenEndpoint(), command, word, timeout);
  }
  void send(std::string_view command) { client.send(sim->listenEndpoint(), command); }
  // Pings and waits for the answer: the simulator handles datagrams in
  // order, so every command sent before has been handled by then.
  void sync();

  RawUdpClient client;
  std::unique_ptr<Simulator> sim;
};

// A fresh folder under the system temp folder, removed at the end.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tiravo::sim::test
