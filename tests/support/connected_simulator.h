// An in-process simulator on a free loopback port that replies to
// `libraryPort`, with the library connected to it through the public API:
// for tests and benchmarks that drive the library against the simulator.
// Header only: its users link the library (or its objects) and tiravo_sim.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "TiravoAPI.h"
#include "tiravo/sim/simulator.h"

namespace tiravo::test {

// Starts a simulator on a free loopback port other than `libraryPort`, the
// port that was just found free for the library: a port the kernel picks may
// be that same one once its probe has closed. A second simulator, made while
// the first holds the port, cannot be given it.
inline std::unique_ptr<sim::Simulator> StartSimulatorBeside(const sim::SimulatorConfig& config,
                                                            int libraryPort) {
  auto simulator = std::make_unique<sim::Simulator>(config);
  simulator->start();
  if (simulator->listenPort() == libraryPort) {
    auto other = std::make_unique<sim::Simulator>(config);
    other->start();
    simulator->stop();
    simulator = std::move(other);
  }
  return simulator;
}

// Null (after a line on stderr) when the library could not connect.
inline std::unique_ptr<sim::Simulator> ConnectToNewSimulator(sim::SimulatorConfig config,
                                                             int libraryPort) {
  config.listen = {"127.0.0.1", 0};
  config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(libraryPort)};
  auto simulator = StartSimulatorBeside(config, libraryPort);
  tr_SetConnectionTimeout(5);
  if (tr_Connect("127.0.0.1", simulator->listenPort(), "127.0.0.1", libraryPort) != RC_SUCCESS) {
    std::fprintf(stderr, "could not connect to the simulator\n");
    return nullptr;
  }
  return simulator;
}

}  // namespace tiravo::test
