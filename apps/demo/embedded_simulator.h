// The built-in tracker simulator that the demo talks to when no --server is
// given: a real UDP server on loopback, inside this process.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "options.h"
#include "tiravo/sim/simulator.h"

namespace tiravo::demo {

struct EmbeddedSimulator {
  std::unique_ptr<sim::Simulator> simulator;
  HostPort server;                      // where the library sends
  HostPort listen;                      // where the simulator sends to
  std::filesystem::path dataDirectory;  // absolute; its data files go there
};

// Creates the data folder and starts the simulator on a free loopback port,
// sending to --listen or to a free port of 127.0.0.1. On failure returns
// nothing and sets `error` to a text for a person.
std::optional<EmbeddedSimulator> StartEmbeddedSimulator(const DemoOptions& options,
                                                        std::string& error);

}  // namespace tiravo::demo
