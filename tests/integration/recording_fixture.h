// A simulator connected through the public API, with what the recording and
// device-setting tests need: the commands the simulator received since a
// mark, and recorder states the simulator cannot reach by itself.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "eventually.h"
#include "simulator_fixture.h"

namespace tiravo::test {

class RecordingSimulatorTest : public SimulatorTest {
 protected:
  // Starts a simulator of this kind, connects and waits until the connect's
  // stream commands have arrived, so that later marks see only the test's.
  void ConnectTo(sim::DeviceKind device, sim::ServerVersion version = {},
                 sim::SimulatorConfig config = DefaultSimulatorConfig()) {
    config.device = device;
    config.version = version;
    StartSimulator(config);
    ASSERT_EQ(Connect(), RC_SUCCESS);
    ASSERT_TRUE(simulator().waitForCommand(LastStreamCommand(device), std::chrono::seconds(2)));
  }

  // The last command a connect sends to a tracker of this kind.
  static std::string LastStreamCommand(sim::DeviceKind device) {
    switch (device) {
      case sim::DeviceKind::Orm:
      case sim::DeviceKind::Nox:
        return "ET_SSV";
      case sim::DeviceKind::Custom:
      case sim::DeviceKind::Unknown:
        return "ET_STR";
      default:
        return "ET_FIX";
    }
  }

  void Reconnect(sim::DeviceKind device, sim::ServerVersion version = {}) {
    tr_Disconnect();
    simulator().stop();
    ConnectTo(device, version);
  }

  // A position in the simulator's list of received datagrams.
  std::size_t Mark() const { return CommandsReceived(true).size(); }

  // The commands received from `mark` on, line feed removed, pings left out.
  std::vector<std::string> CommandsSince(std::size_t mark) const {
    std::vector<std::string> commands = CommandsReceived(true);
    std::vector<std::string> since;
    for (std::size_t i = mark; i < commands.size(); ++i) {
      if (commands[i] != "ET_PNG") since.push_back(commands[i]);
    }
    return since;
  }

  // The exact bytes of the first datagram from `mark` on that begins with
  // `prefix`, waiting a little for it; empty when none came.
  std::string BytesSince(std::size_t mark, const std::string& prefix) {
    auto found = simulator().waitForReceived(
        [&](const sim::ReceivedDatagram& d) { return d.bytes.starts_with(prefix); },
        std::chrono::seconds(2), mark);
    return found ? found->bytes : std::string();
  }

  // Expects exactly these commands from `mark` on: waits (bounded) until as
  // many have come, then a moment more, so that an extra one is seen too.
  void ExpectCommandsSince(std::size_t mark, const std::vector<std::string>& expected) {
    Eventually([&] { return CommandsSince(mark).size() >= expected.size(); },
               std::chrono::seconds(2), std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CommandsSince(mark), expected);
  }
};

// While it lives, every "ET_QRS" that reaches the simulator is answered with
// `reply` instead of the simulator's own answer, which is dropped: recorder
// states such as NOT_READY that the simulator never reaches by itself.
class RecorderStateOverride {
 public:
  RecorderStateOverride(sim::Simulator& simulator, std::string reply)
      : simulator_(simulator), reply_(std::move(reply)), next_(simulator.received().size()) {
    simulator_.setFault("ET_QRS", {.dropFirst = 1 << 30});
    thread_ = std::thread([this] { Run(); });
  }
  ~RecorderStateOverride() {
    stop_ = true;
    thread_.join();
    simulator_.clearFaults();
  }
  RecorderStateOverride(const RecorderStateOverride&) = delete;
  RecorderStateOverride& operator=(const RecorderStateOverride&) = delete;

 private:
  void Run() {
    while (!stop_) {
      const std::vector<sim::ReceivedDatagram> received = simulator_.received();
      for (; next_ < received.size(); ++next_) {
        if (received[next_].word() == "ET_QRS") simulator_.sendRaw(reply_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  sim::Simulator& simulator_;
  std::string reply_;
  std::size_t next_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tiravo::test
