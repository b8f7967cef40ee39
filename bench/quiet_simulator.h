// The library connected to an in-process simulator that answers the
// connection questions but streams nothing, so that a benchmark sends every
// sample itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "TiravoAPI.h"
#include "tiravo/sim/simulator.h"

namespace bench {

// The simulator, or none when the library could not connect to it.
inline std::unique_ptr<tiravo::sim::Simulator> ConnectToQuietSimulator(int libraryPort) {
  tr_Log("DISABLE API FUNCTIONALITY: RAW_DATA_STREAMING EVENT_DATA_STREAMING");
  tiravo::sim::SimulatorConfig config;
  config.device = tiravo::sim::DeviceKind::Quova;  // gaze and diameters only
  config.listen = {"127.0.0.1", 0};
  config.reply = tiravo::sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(libraryPort)};
  auto simulator = std::make_unique<tiravo::sim::Simulator>(config);
  simulator->start();
  tr_SetConnectionTimeout(5);
  if (tr_Connect("127.0.0.1", simulator->listenPort(), "127.0.0.1", libraryPort) != RC_SUCCESS) {
    std::fprintf(stderr, "could not connect to the simulator\n");
    return nullptr;
  }
  return simulator;
}

}  // namespace bench
