// The command line of tiravo-sim: what a person asks of the simulator, and
// what is wrong with a command line that cannot be done.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "tiravo/sim/simulator.h"

namespace tiravo::sim::program {

// Where the program sends when no --send is given: the quickstart's and the
// demo's default listening address.
inline constexpr std::string_view kDefaultSend = "127.0.0.1:5555";
inline constexpr std::string_view kDefaultListen = "127.0.0.1:4444";

enum class GazeSource { Person, Mouse, PathFile };

struct Options {
  SimulatorConfig config;
  GazeSource gaze = GazeSource::Person;
  std::filesystem::path gazePathFile;
  // Stops answering and sending this long after the start.
  std::optional<double> silentAfterSeconds;
  bool help = false;
  bool programVersion = false;
};

// The options, or the message for a command line that cannot be done.
std::variant<Options, std::string> parseOptions(int argc, char** argv);

std::string usage();

}  // namespace tiravo::sim::program
