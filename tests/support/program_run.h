// Runs a program of the build as a user would, with its output read through
// a pipe, bounded in time: a program that does not end is killed.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tiravo::test {

struct ProgramRun {
  explicit ProgramRun(std::vector<std::string> programArguments)
      : arguments(std::move(programArguments)) {}

  std::vector<std::string> arguments;                            // after the program name
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  // Only a program that hangs runs this long: a sanitized demo on a loaded
  // machine takes about a minute.
  std::chrono::seconds limit{240};
  // Sends SIGINT once, as soon as the output contains this text (if not
  // empty) and `interruptWhen` (if set; looked at every 10 ms) holds.
  std::string interruptOnceOutputHas;
  std::function<bool()> interruptWhen;
};

struct ProgramResult {
  int exitStatus = -1;  // -1 when it did not exit normally
  bool timedOut = false;
  std::string output;  // stdout and stderr together, in the order written
};

ProgramResult RunProgram(const std::string& program, const ProgramRun& run);

}  // namespace tiravo::test
