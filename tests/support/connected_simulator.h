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

// Null (after a line on stderr) when the library could not connect.
inline std::unique_ptr<sim::Simulator> ConnectToNewSimulator(sim::SimulatorConfig config,
                                                             int libraryPort) {
  config.listen = {"127.0.0.1", 0};
  config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(libraryPort)};
  auto simulator = std::make_unique<sim::Simulator>(config);
  simulator->start();
  tr_SetConnectionTimeout(5);
  if (tr_Connect("127.0.0.1", simulator->listenPort(), "127.0.0.1", libraryPort) != RC_SUCCESS) {
    std::fprintf(stderr, "could not connect to the simulator\n");
    return nullptr;
  }
  return simulator;
}

}  // namespace tiravo::test
