// A simulator on free loopback ports and the library connected to it
// through the public API, as a user's program would be.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "connected_simulator.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace tiravo::test {

inline sim::SimulatorConfig DefaultSimulatorConfig() {
  sim::SimulatorConfig config;
  config.listen = {"127.0.0.1", 0};
  return config;
}

class SimulatorTest : public ::testing::Test {
 protected:
  // Starts the simulator; its replies go to the library's port.
  void StartSimulator(sim::SimulatorConfig config = DefaultSimulatorConfig()) {
    libraryPort_ = FreeUdpPort();
    config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(libraryPort_)};
    simulator_ = StartSimulatorBeside(config, libraryPort_);
  }

  int Connect() {
    tr_SetConnectionTimeout(5);
    return tr_Connect("127.0.0.1", simulator_->listenPort(), "127.0.0.1", libraryPort_);
  }

  void TearDown() override {
    tr_Disconnect();
    if (simulator_) simulator_->stop();
  }

  // The command texts the simulator received (line feed removed), leaving
  // out the interval pings.
  std::vector<std::string> CommandsReceived(bool withPings = false) const {
    std::vector<std::string> commands;
    for (const sim::ReceivedDatagram& d : simulator_->received()) {
      std::string text = d.bytes;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      if (!withPings && text == "ET_PNG") continue;
      commands.push_back(text);
    }
    return commands;
  }

  sim::Simulator& simulator() { return *simulator_; }
  int libraryPort() const { return libraryPort_; }

 private:
  std::unique_ptr<sim::Simulator> simulator_;
  int libraryPort_ = 0;
};

}  // namespace tiravo::test
