// The library connected to an in-process simulator that answers the
// connection questions but streams nothing, so that a benchmark sends every
// sample itself.
#pragma once

#include <memory>

#include "TiravoAPI.h"
#include "connected_simulator.h"
#include "tiravo/sim/simulator.h"

namespace bench {

// The simulator, or none when the library could not connect to it.
inline std::unique_ptr<tiravo::sim::Simulator> ConnectToQuietSimulator(int libraryPort) {
  tr_Log("DISABLE API FUNCTIONALITY: RAW_DATA_STREAMING EVENT_DATA_STREAMING");
  tiravo::sim::SimulatorConfig config;
  config.device = tiravo::sim::DeviceKind::Quova;  // gaze and diameters only
  return tiravo::test::ConnectToNewSimulator(config, libraryPort);
}

}  // namespace bench
