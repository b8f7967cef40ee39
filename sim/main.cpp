// tiravo-sim: a tracking server on loopback for developing and testing
// experiments without a tracker. Runs until SIGINT, SIGTERM or "ET_QUT".
#include <signal.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "tiravo/sim/simulator.h"

namespace {

using tiravo::sim::DeviceKind;
using tiravo::sim::Endpoint;
using tiravo::sim::LynSubKind;
using tiravo::sim::ServerVersion;
using tiravo::sim::SimulatorConfig;

constexpr const char* kUsage = R"(Usage: tiravo-sim [options]

A simulated eye-tracking server speaking the tracker's UDP datagram language.

  --device KIND      LYN, LYN_OEM, QUOVA, MRI, MEG, ORM, NOX, CUSTOM or UNKNOWN (default LYN)
  --subkind SUB      sub kind of LYN trackers: PLAIN, FIREWIRE or USB (default USB)
  --version X.Y.Z    server version to report (default 2.11.3)
  --serial TEXT      serial number to report (default TRV-100234)
  --rate HZ          sample rate, 1 to 10000 (default 500)
  --listen A:P       loopback address and port to listen on (default 127.0.0.1:4444)
  --reply A:P        loopback address and port to send replies and data to
                     (default: the sender of the last command)
  --data-dir DIR     folder where saved recordings are written (default: current folder)
  --seed N           seed of the gaze model (default 1)
  --verbose          log received commands and refused ones to stderr
  --help             show this text
)";

std::optional<std::uint64_t> parseNumber(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

struct Options {
  SimulatorConfig config;
  bool help = false;
};

// Parses the command line; prints the reason and returns nothing on an error.
std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  options.config.listen = {"127.0.0.1", 4444};
  options.config.dataDirectory = ".";
  for (int index = 1; index < argc; ++index) {
    const std::string_view option = argv[index];
    if (option == "--help" || option == "-h") {
      options.help = true;
      return options;
    }
    if (option == "--verbose") {
      options.config.verbose = true;
      continue;
    }
    if (index + 1 >= argc) {
      std::cerr << "tiravo-sim: " << option << " needs a value (see --help)\n";
      return std::nullopt;
    }
    const std::string_view value = argv[++index];
    bool valid = true;
    if (option == "--device") {
      const auto device = tiravo::sim::parseDeviceKind(value);
      valid = device.has_value();
      if (valid) options.config.device = *device;
    } else if (option == "--subkind") {
      const auto subKind = tiravo::sim::parseLynSubKind(value);
      valid = subKind.has_value();
      if (valid) options.config.subKind = *subKind;
    } else if (option == "--version") {
      const auto version = ServerVersion::parse(value);
      valid = version.has_value();
      if (valid) options.config.version = *version;
    } else if (option == "--serial") {
      options.config.serialNumber = std::string(value);
    } else if (option == "--rate") {
      const auto rate = parseNumber(value);
      valid = rate && *rate >= 1 && *rate <= 10000;
      if (valid) options.config.sampleRate = static_cast<int>(*rate);
    } else if (option == "--listen" || option == "--reply") {
      const auto endpoint = Endpoint::parse(value, option == "--listen");
      valid = endpoint && endpoint->isLoopback();
      if (valid && option == "--listen") options.config.listen = *endpoint;
      if (valid && option == "--reply") options.config.reply = *endpoint;
    } else if (option == "--data-dir") {
      options.config.dataDirectory = std::string(value);
    } else if (option == "--seed") {
      const auto seed = parseNumber(value);
      valid = seed.has_value();
      if (valid) options.config.seed = *seed;
    } else {
      std::cerr << "tiravo-sim: unknown option " << option << " (see --help)\n";
      return std::nullopt;
    }
    if (!valid) {
      std::cerr << "tiravo-sim: bad value for " << option << ": " << value
                << (option == "--listen" || option == "--reply" ? " (loopback addresses only)" : "")
                << "\n";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseOptions(argc, argv);
  if (!options) return 2;
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }
  // The signals are taken by this thread only, with sigtimedwait below; the
  // simulator's threads inherit the blocked mask.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

  tiravo::sim::Simulator simulator(options->config);
  try {
    simulator.start();
  } catch (const std::exception& error) {
    std::cerr << "tiravo-sim: " << error.what() << "\n";
    return 1;
  }
  const SimulatorConfig& config = options->config;
  std::cout << "tiravo-sim: listening on " << simulator.listenEndpoint().text() << ", replying to "
            << (config.reply ? config.reply->text() : std::string("the last sender")) << ", "
            << config.sampleRate << " Hz" << std::endl;

  const timespec tick{0, 200'000'000};
  while (simulator.running()) {
    if (sigtimedwait(&endSignals, nullptr, &tick) > 0) break;
  }
  simulator.stop();
  std::cout << "tiravo-sim: stopped" << std::endl;
  return 0;
}
