// tiravo-sim: a tracking server on loopback for developing and testing
// experiments without a tracker. Runs until SIGINT, SIGTERM or "ET_QUT".
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tiravo/sim/simulator.h"

namespace {

using tiravo::sim::Endpoint;
using tiravo::sim::kDeviceKindNames;
using tiravo::sim::kSubKindNames;
using tiravo::sim::ServerVersion;
using tiravo::sim::SimulatorConfig;

std::string usage() {
  return std::string(R"(Usage: tiravo-sim [options]

A simulated eye-tracking server speaking the tracker's UDP datagram language.

  --device KIND            )") +
         std::string(kDeviceKindNames) + R"( (default LYN)
  --subkind SUB            sub kind of LYN trackers: )" +
         std::string(kSubKindNames) + R"( (default USB)
  --server-version X.Y.Z   server version to report (default 2.11.3)
  --serial TEXT            serial number to report (default TRV-100234)
  --rate HZ                sample rate, 1 to 10000 (default 500)
  --scene-rate FPS         scene video frames a second of ORM and NOX
                           trackers, 1 to 100 (default 25)
  --eye-image-rate N       eye pictures a second while a client streams them,
                           1 to 200 (default 25)
  --listen A:P             loopback address and port to listen on (default 127.0.0.1:4444)
  --reply A:P              loopback address and port to send replies and data to
                           (default: the sender of the last command)
  --data-dir DIR           folder where saved recordings and calibrations are
                           written, created if missing (default: current folder)
  --seed N                 seed of the gaze model (default 1)
  --clock-offset MS        the server clock's offset from this computer's steady
                           clock, milliseconds, may be negative (default 0)
  --clock-drift PPM        how fast the server clock runs against it, millionths,
                           may be negative (default 0)
  --gaze-noise PX          standard deviation of the noise on each reported gaze
                           value, pixels; on a still gaze the RMS sample-to-sample
                           distance is twice this (default 0)
  --sample-loss PERCENT    drop this share of the samples before sending (default 0)
  --sample-reorder PERCENT send this share of the samples after the next one (default 0)
  --sample-duplicate PERCENT
                           send this share of the samples twice (default 0)
  --verbose                log received commands and refused ones to stderr
  --version                show the program's version
  --version X.Y.Z          the same as --server-version X.Y.Z
  --help                   show this text
)";
}

std::optional<std::uint64_t> parseNumber(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// A decimal number such as "-2.5"; nothing for anything else.
std::optional<double> parseDecimal(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A decimal per cent from 0 to 100 into `percent`; false for anything else.
bool parsePercent(std::string_view text, double& percent) {
  const auto value = parseDecimal(text);
  if (!value || !(*value >= 0.0 && *value <= 100.0)) return false;
  percent = *value;
  return true;
}

struct Options {
  SimulatorConfig config;
  bool help = false;
  bool programVersion = false;
};

// The options that take a value; what a wrong value is told.
enum class ValueOption {
  Device,
  SubKind,
  ServerVersion,
  Serial,
  Rate,
  SceneRate,
  EyeImageRate,
  Listen,
  Reply,
  DataDir,
  Seed,
  ClockOffset,
  ClockDrift,
  GazeNoise,
  SampleLoss,
  SampleReorder,
  SampleDuplicate
};

std::optional<ValueOption> valueOptionNamed(std::string_view name) {
  constexpr std::pair<std::string_view, ValueOption> kNames[] = {
      {"--device", ValueOption::Device},
      {"--subkind", ValueOption::SubKind},
      {"--server-version", ValueOption::ServerVersion},
      {"--version", ValueOption::ServerVersion},  // the older name, kept for existing callers
      {"--serial", ValueOption::Serial},
      {"--rate", ValueOption::Rate},
      {"--scene-rate", ValueOption::SceneRate},
      {"--eye-image-rate", ValueOption::EyeImageRate},
      {"--listen", ValueOption::Listen},
      {"--reply", ValueOption::Reply},
      {"--data-dir", ValueOption::DataDir},
      {"--seed", ValueOption::Seed},
      {"--clock-offset", ValueOption::ClockOffset},
      {"--clock-drift", ValueOption::ClockDrift},
      {"--gaze-noise", ValueOption::GazeNoise},
      {"--sample-loss", ValueOption::SampleLoss},
      {"--sample-reorder", ValueOption::SampleReorder},
      {"--sample-duplicate", ValueOption::SampleDuplicate},
  };
  for (const auto& [candidate, option] : kNames) {
    if (candidate == name) return option;
  }
  return std::nullopt;
}

std::string hintFor(ValueOption option) {
  switch (option) {
    case ValueOption::Device:
      return " (one of " + std::string(kDeviceKindNames) + ")";
    case ValueOption::SubKind:
      return " (one of " + std::string(kSubKindNames) + ")";
    case ValueOption::Listen:
    case ValueOption::Reply:
      return " (loopback addresses only)";
    case ValueOption::ClockOffset:
      return " (milliseconds, a decimal number)";
    case ValueOption::ClockDrift:
      return " (millionths, a decimal number from -100000 to 100000)";
    case ValueOption::GazeNoise:
      return " (pixels, a decimal number from 0 to 10000)";
    case ValueOption::SampleLoss:
    case ValueOption::SampleReorder:
    case ValueOption::SampleDuplicate:
      return " (a per cent from 0 to 100)";
    default:
      return "";
  }
}

// Stores a valid value in `config`; false for a wrong one.
bool applyValue(ValueOption option, std::string_view value, SimulatorConfig& config) {
  switch (option) {
    case ValueOption::Device: {
      const auto device = tiravo::sim::parseDeviceKind(value);
      if (device) config.device = *device;
      return device.has_value();
    }
    case ValueOption::SubKind: {
      const auto subKind = tiravo::sim::parseLynSubKind(value);
      if (subKind) config.subKind = *subKind;
      return subKind.has_value();
    }
    case ValueOption::ServerVersion: {
      const auto version = ServerVersion::parse(value);
      if (version) config.version = *version;
      return version.has_value();
    }
    case ValueOption::Serial:
      config.serialNumber = std::string(value);
      return true;
    case ValueOption::Rate: {
      const auto rate = parseNumber(value);
      const bool valid = rate && *rate >= 1 && *rate <= 10000;
      if (valid) config.sampleRate = static_cast<int>(*rate);
      return valid;
    }
    case ValueOption::SceneRate: {
      const auto rate = parseNumber(value);
      const bool valid = rate && *rate >= 1 && *rate <= 100;
      if (valid) config.sceneVideoRate = static_cast<int>(*rate);
      return valid;
    }
    case ValueOption::EyeImageRate: {
      const auto rate = parseNumber(value);
      const bool valid = rate && *rate >= 1 && *rate <= 200;
      if (valid) config.eyeImageRate = static_cast<double>(*rate);
      return valid;
    }
    case ValueOption::Listen:
    case ValueOption::Reply: {
      const auto endpoint = Endpoint::parse(value, option == ValueOption::Listen);
      const bool valid = endpoint && endpoint->isLoopback();
      if (valid && option == ValueOption::Listen) config.listen = *endpoint;
      if (valid && option == ValueOption::Reply) config.reply = *endpoint;
      return valid;
    }
    case ValueOption::DataDir:
      config.dataDirectory = std::string(value);
      return true;
    case ValueOption::Seed: {
      const auto seed = parseNumber(value);
      if (seed) config.seed = *seed;
      return seed.has_value();
    }
    case ValueOption::ClockOffset: {
      // Up to about a year, so that the microseconds never overflow.
      const auto milliseconds = parseDecimal(value);
      const bool valid = milliseconds && std::fabs(*milliseconds) <= 3.2e10;
      if (valid)
        config.clockSkew.offset = std::chrono::microseconds(std::llround(*milliseconds * 1000.0));
      return valid;
    }
    case ValueOption::ClockDrift: {
      const auto ppm = parseDecimal(value);
      const bool valid = ppm && std::fabs(*ppm) <= 1e5;
      if (valid) config.clockSkew.driftPpm = *ppm;
      return valid;
    }
    case ValueOption::GazeNoise: {
      const auto sigma = parseDecimal(value);
      const bool valid = sigma && *sigma >= 0.0 && *sigma <= 1e4;
      if (valid) config.gazeNoisePixels = *sigma;
      return valid;
    }
    case ValueOption::SampleLoss:
      return parsePercent(value, config.sampleFaults.lossPercent);
    case ValueOption::SampleReorder:
      return parsePercent(value, config.sampleFaults.reorderPercent);
    case ValueOption::SampleDuplicate:
      return parsePercent(value, config.sampleFaults.duplicatePercent);
  }
  return false;
}

bool isOptionWord(std::string_view text) { return text.starts_with("-"); }

// Parses the command line; prints the reason and returns nothing on an error.
std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  options.config.listen = {"127.0.0.1", 4444};
  options.config.dataDirectory = ".";
  for (int index = 1; index < argc; ++index) {
    const std::string_view option = argv[index];
    const bool valueFollows = index + 1 < argc && !isOptionWord(argv[index + 1]);
    if (option == "--help" || option == "-h") {
      options.help = true;
      return options;
    }
    if (option == "--version" && !valueFollows) {
      options.programVersion = true;
      return options;
    }
    if (option == "--verbose") {
      options.config.verbose = true;
      continue;
    }
    const auto valueOption = valueOptionNamed(option);
    if (!valueOption) {
      std::cerr << "tiravo-sim: unknown option " << option << " (see --help)\n";
      return std::nullopt;
    }
    if (index + 1 >= argc) {
      std::cerr << "tiravo-sim: " << option << " needs a value (see --help)\n";
      return std::nullopt;
    }
    const std::string_view value = argv[++index];
    if (!applyValue(*valueOption, value, options.config)) {
      std::cerr << "tiravo-sim: bad value for " << option << ": " << value << hintFor(*valueOption)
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
    std::cout << usage();
    return 0;
  }
  if (options->programVersion) {
    std::cout << "tiravo-sim " << TIRAVO_SIM_PROGRAM_VERSION << "\n";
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
