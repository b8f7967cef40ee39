// The demo's command line: what to connect to, what the built-in simulator
// pretends to be, how to calibrate, how long to stream and where to log.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tiravo/sim/types.h"

namespace tiravo::demo {

struct HostPort {
  std::string host;
  int port = 0;

  std::string text() const { return host + ":" + std::to_string(port); }
};

struct DemoOptions {
  std::optional<HostPort> server;  // unset: start the built-in simulator
  std::optional<HostPort> listen;  // unset: chosen by the demo
  sim::DeviceKind device = sim::DeviceKind::Lyn;
  std::string deviceName = "LYN";
  int rate = 500;
  double seconds = 10.0;
  int timeoutSeconds = 2;
  std::optional<std::filesystem::path> logFile;
  int logLevel = 15;
  std::filesystem::path dataDirectory = "tiravo-data";
  bool calibrate = true;
  int calibrationPoints = 5;
  bool show = false;  // library-drawn targets and monitors also without a display
  bool help = false;
  // The local recording (--bids): unset, none.
  std::optional<std::filesystem::path> bidsFolder;
  std::string bidsSubject = "01";
  std::string bidsTask = "demo";
  // The LSL outlet's stream name (--lsl): unset, none.
  std::optional<std::string> lslName;
};

struct ParsedOptions {
  std::optional<DemoOptions> options;  // unset on an error
  std::string error;                   // why, for a person
};

// Parses the arguments after the program name. A later option overrides an
// earlier one of the same name.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// The --help text.
std::string UsageText();

}  // namespace tiravo::demo
