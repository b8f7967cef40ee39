/*
 * Turns the command line into Options, or into one message that says what is wrong. parseOptions
 * sets the defaults, then walks the arguments once: bare flags are handled in the loop, numeric
 * options go through the kNumberOptions table and storeNumber, and the others that take a value
 * through textOptionNamed and storeText. The first wrong argument ends the parse. The network
 * rules and the choice of gaze source depend on several options and are settled after the loop, so
 * the order of those options does not matter. The help text in usage() is written separately and
 * has to be kept in step.
 */
#include "options.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "numbers.h"

namespace tiravo::sim::program {
namespace {

// A numeric option: its range, how the range is told, and where it goes.
struct NumberOption {
  std::string_view name;
  // Chooses parseWhole over parseDecimal, so "--rate 2.5" is refused though 2.5 lies in the range.
  bool whole;
  double lowest;
  double highest;
  std::string_view range;  // what a wrong value is told, in parentheses
  // A plain function pointer, so the lambdas in the table must not capture. storeNumber calls it
  // only with a value already in range, which is why they can cast to int directly.
  void (*store)(double value, Options& options);
};

// One row is enough for parsing a new numeric option: parseOptions finds it by name, checks it and
// quotes its range without further code. Both bounds are allowed values. The range is told again
// in words beside the bounds and, for many options, in usage(), so a changed bound has to be
// changed there too.
constexpr NumberOption kNumberOptions[] = {
    {"--rate", true, 1, 10000, "samples a second, a whole number from 1 to 10000",
     [](double v, Options& o) { o.config.sampleRate = static_cast<int>(v); }},
    {"--scene-rate", true, 1, 100, "frames a second, a whole number from 1 to 100",
     [](double v, Options& o) { o.config.sceneVideoRate = static_cast<int>(v); }},
    {"--eye-image-rate", true, 1, 200, "pictures a second, a whole number from 1 to 200",
     [](double v, Options& o) { o.config.eyeImageRate = v; }},
    // Up to about a year, so that the microseconds never overflow.
    {"--clock-offset", false, -3.2e10, 3.2e10,
     "milliseconds, a decimal number from -32000000000 to 32000000000",
     [](double v, Options& o) {
       // Milliseconds become whole microseconds, rounded to the nearest: -2.5 gives -2500, 0.0126
       // gives 13, and the bound of 3.2e10 gives 3.2e13, far inside 64 bits.
       o.config.clockSkew.offset = std::chrono::microseconds(std::llround(v * 1000.0));
     }},
    {"--clock-drift", false, -1e5, 1e5, "millionths, a decimal number from -100000 to 100000",
     [](double v, Options& o) { o.config.clockSkew.driftPpm = v; }},
    {"--gaze-noise", false, 0, 1e4, "pixels, a decimal number from 0 to 10000",
     [](double v, Options& o) { o.config.gazeNoisePixels = v; }},
    {"--sample-loss", false, 0, 100, "a per cent from 0 to 100",
     [](double v, Options& o) { o.config.sampleFaults.lossPercent = v; }},
    {"--sample-reorder", false, 0, 100, "a per cent from 0 to 100",
     [](double v, Options& o) { o.config.sampleFaults.reorderPercent = v; }},
    {"--sample-duplicate", false, 0, 100, "a per cent from 0 to 100",
     [](double v, Options& o) { o.config.sampleFaults.duplicatePercent = v; }},
    {"--blinks-per-minute", false, 0, 600, "a decimal number from 0 to 600",
     [](double v, Options& o) { o.config.eyeLosses.blinksPerMinute = v; }},
    {"--eye-losses-per-minute", false, 0, 600, "a decimal number from 0 to 600",
     [](double v, Options& o) { o.config.eyeLosses.lossesPerMinute = v; }},
    {"--silent-after", false, 0.1, 86400, "seconds, a decimal number from 0.1 to 86400",
     [](double v, Options& o) { o.silentAfterSeconds = v; }},
};

// The pointer goes into the constant table, so it stays valid for the whole run. Null only means
// that the name is no numeric option; parseOptions then tries textOptionNamed.
const NumberOption* numberOptionNamed(std::string_view name) {
  for (const NumberOption& option : kNumberOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

bool storeNumber(const NumberOption& option, std::string_view text, Options& options) {
  std::optional<double> value;
  if (option.whole) {
    // Whole numbers become doubles so that both kinds share one range test. A huge one may be
    // rounded here, yet it stays far above the highest whole bound, 10000, and is refused. --seed
    // needs all 64 bits and so goes through storeText instead.
    if (const auto whole = parseWhole(text)) value = static_cast<double>(*whole);
  } else {
    value = parseDecimal(text);
  }
  if (!value || !(*value >= option.lowest && *value <= option.highest)) return false;
  option.store(*value, options);
  return true;
}

constexpr std::string_view kEndpointRange =
    "A.B.C.D:PORT, a loopback address 127.x.x.x (another one with --allow-network)";

// The options that take a value other than a number; what a wrong value is told.
enum class TextOption {
  Device,
  SubKind,
  ServerVersion,
  Serial,
  Listen,
  Send,
  DataDir,
  Seed,
  GazePath,
  GazeError
};

std::optional<TextOption> textOptionNamed(std::string_view name) {
  // Two names may lead to one option, and the older one then behaves exactly like the newer.
  // "--version" gets here only when a value follows it; parseOptions handles the bare word before.
  constexpr std::pair<std::string_view, TextOption> kNames[] = {
      {"--device", TextOption::Device},
      {"--subkind", TextOption::SubKind},
      {"--server-version", TextOption::ServerVersion},
      {"--version", TextOption::ServerVersion},  // the older name, kept for existing callers
      {"--serial", TextOption::Serial},
      {"--listen", TextOption::Listen},
      {"--send", TextOption::Send},
      {"--reply", TextOption::Send},  // the older name, kept for existing callers
      {"--data-dir", TextOption::DataDir},
      {"--seed", TextOption::Seed},
      {"--gaze-path", TextOption::GazePath},
      {"--gaze-error", TextOption::GazeError},
  };
  for (const auto& [candidate, option] : kNames) {
    if (candidate == name) return option;
  }
  return std::nullopt;
}

std::string hintFor(TextOption option) {
  switch (option) {
    case TextOption::Device:
      return " (one of " + std::string(kDeviceKindNames) + ")";
    case TextOption::SubKind:
      return " (one of " + std::string(kSubKindNames) + ")";
    case TextOption::ServerVersion:
      return " (X.Y.Z, each a whole number from 0 to 999)";
    case TextOption::Listen:
      return " (" + std::string(kEndpointRange) + ", and a port from 0 to 65535, 0 for a free one)";
    case TextOption::Send:
      return " (" + std::string(kEndpointRange) +
             ", and a port from 1 to 65535; or \"sender\" for the sender of the last datagram)";
    case TextOption::Seed:
      return " (a whole number from 0 to 18446744073709551615)";
    case TextOption::GazeError:
      return " (typical or none)";
    // --serial and --data-dir take every text and never need a hint; --gaze-path is refused only
    // when its value is empty.
    default:
      return "";
  }
}

// Stores a valid value; false for a wrong one.
bool storeText(TextOption option, std::string_view value, Options& options, bool& gazeErrorGiven) {
  SimulatorConfig& config = options.config;
  // The cases that parse write to config only once the value has proved valid. An option given
  // twice simply overwrites, so the last one wins.
  switch (option) {
    case TextOption::Device: {
      const auto device = parseDeviceKind(value);
      if (device) config.device = *device;
      return device.has_value();
    }
    case TextOption::SubKind: {
      const auto subKind = parseLynSubKind(value);
      if (subKind) config.subKind = *subKind;
      return subKind.has_value();
    }
    case TextOption::ServerVersion: {
      const auto version = ServerVersion::parse(value);
      if (version) config.version = *version;
      return version.has_value();
    }
    case TextOption::Serial:
      config.serialNumber = std::string(value);
      return true;
    case TextOption::Listen: {
      const auto endpoint = Endpoint::parse(value, true);
      if (endpoint) config.listen = *endpoint;
      return endpoint.has_value();
    }
    case TextOption::Send: {
      if (value == "sender") {
        // An empty reply stands for the sender of the last datagram. It has to be cleared
        // explicitly because parseOptions fills in kDefaultSend first.
        config.reply.reset();
        return true;
      }
      const auto endpoint = Endpoint::parse(value, false);
      if (endpoint) config.reply = *endpoint;
      return endpoint.has_value();
    }
    case TextOption::DataDir:
      config.dataDirectory = std::string(value);
      return true;
    case TextOption::Seed: {
      const auto seed = parseWhole(value);
      if (seed) config.seed = *seed;
      return seed.has_value();
    }
    case TextOption::GazePath:
      if (value.empty()) return false;
      // Naming a file also chooses the gaze source. The file is not opened here, so a missing or
      // malformed one is not noticed during parsing.
      options.gaze = GazeSource::PathFile;
      options.gazePathFile = std::string(value);
      return true;
    case TextOption::GazeError:
      if (value != "typical" && value != "none") return false;
      config.gazeError = value == "none" ? GazeError::none() : GazeError::typical();
      // Lets parseOptions tell a typical error that was asked for from the default, which it
      // replaces for a mouse or file gaze.
      gazeErrorGiven = true;
      return true;
  }
  return false;
}

// A lone "-" does not count as an option. A negative number such as "-5" does, but the test serves
// only to decide what follows "--version", so --clock-offset still takes -5.
bool isOptionWord(std::string_view text) { return text.starts_with("-") && text.size() > 1; }

// What the options together cannot do.
std::optional<std::string> conflictIn(const Options& options, bool mouse) {
  const SimulatorConfig& config = options.config;
  if (mouse && options.gaze == GazeSource::PathFile) {
    return "--mouse-gaze and --gaze-path cannot be used together: choose one gaze source";
  }
  if (!config.allowNetwork) {
    if (!config.listen.isLoopback()) {
      return "bad value for --listen: " + config.listen.text() +
             " (not a loopback address; --allow-network lets the simulator listen on the network)";
    }
    if (config.reply && !config.reply->isLoopback()) {
      return "bad value for --send: " + config.reply->text() +
             " (not a loopback address; --allow-network lets the simulator send to the network)";
    }
  } else if (!config.listen.isLoopback() && !config.reply) {
    // With --allow-network, "sender" is still accepted while the listening address is a loopback
    // one; only the pair of a network address and no fixed send address is refused.
    return "--send sender does not go with --allow-network on a network address: a simulator on "
           "the network sends only to the --send address";
  }
  return std::nullopt;
}

}  // namespace

std::string usage() {
  // The raw strings are broken where a shared constant goes in, so the kind names and default
  // addresses follow the code. The other defaults, such as 500 Hz, are typed out here and must be
  // changed by hand. In the text, a closing parenthesis directly followed by a double quote would
  // end the raw string early.
  return std::string(R"(Usage: tiravo-sim [options]

A simulated eye-tracking server speaking the tracker's UDP datagram language.
It listens for commands on --listen and sends replies and data to --send,
where the client listens (as a real server is set to).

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
  --listen A:P             address and port to listen on (default )" +
         std::string(kDefaultListen) + R"()
  --send A:P               address and port to send replies and data to: where
                           the client listens (default )" +
         std::string(kDefaultSend) + R"(, the quickstart's);
                           "sender": to the sender of the last datagram (a tool
                           that sends and receives on one socket, such as nc;
                           not the client library, which sends from another)
  --reply A:P              the same as --send A:P (the older name)
  --allow-network          lets --listen and --send take addresses other than
                           loopback ones, to rehearse with a client on another
                           computer. This exposes the simulator to the network:
                           whoever can send from the --send address's computer
                           can drive it (start and save recordings into the data
                           folder, quit it); datagrams from other computers are
                           ignored, and it sends only to the --send address
  --data-dir DIR           folder where saved recordings and calibrations are
                           written, created if missing (default: current folder)
  --seed N                 seed of the gaze model (default 1)
  --mouse-gaze             the person looks where the mouse pointer is on the X
                           display (DISPLAY); while held, the left button closes
                           both eyes (a blink), the middle one loses the left
                           eye, the right one the right eye
  --gaze-path FILE         the person looks along a path from a file, one point
                           a line: "time x y", the time in seconds from the
                           stream's start (decimals allowed), x y in pixels, or
                           "- -" for closed eyes; each point holds until the
                           next line's time, the last one after it; the path
                           starts over whenever a client starts the sample
                           stream (at every connect)
  --gaze-error E           the uncalibrated tracker's error: typical (about two
                           degrees off) or none (default typical; none with
                           --mouse-gaze and --gaze-path)
  --blinks-per-minute N    blinks at this rate, 0 to 600, instead of the
                           person's own (about 20 a minute)
  --eye-losses-per-minute N
                           times a minute that one eye (left or right) is lost
                           for 0.2 to 1 s, 0 to 600 (default 0)
  --silent-after SECONDS   falls silent this long after the start (0.1 to 86400):
                           no more replies or data, as a server that is gone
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

std::variant<Options, std::string> parseOptions(int argc, char** argv) {
  Options options;
  // The results are dereferenced without a test, so kDefaultListen and kDefaultSend must stay
  // texts that Endpoint::parse accepts.
  options.config.listen = *Endpoint::parse(kDefaultListen);
  options.config.reply = *Endpoint::parse(kDefaultSend);
  options.config.dataDirectory = ".";
  bool mouse = false;
  bool gazeErrorGiven = false;
  for (int index = 1; index < argc; ++index) {
    const std::string_view option = argv[index];
    // Only "--version" uses this: in "--version 2.11.3" the word goes on to the server version,
    // while "--version --verbose" or a final "--version" shows the program's own.
    const bool valueFollows = index + 1 < argc && !isOptionWord(argv[index + 1]);
    if (option == "--help" || option == "-h") {
      options.help = true;
      // Returns at once: later arguments are not read and conflicts not checked, though a wrong
      // argument before --help has already ended the parse with its message.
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
    if (option == "--allow-network") {
      options.config.allowNetwork = true;
      continue;
    }
    if (option == "--mouse-gaze") {
      mouse = true;
      continue;
    }
    const NumberOption* number = numberOptionNamed(option);
    const auto text = number == nullptr ? textOptionNamed(option) : std::nullopt;
    if (number == nullptr && !text)
      return "unknown option " + std::string(option) + " (see --help)";
    if (index + 1 >= argc) return std::string(option) + " needs a value (see --help)";
    // Takes the next argument whatever it begins with, so "--clock-offset -2.5" works, and moves
    // index on so that the loop does not read the value as an option.
    const std::string_view value = argv[++index];
    const bool stored = number != nullptr ? storeNumber(*number, value, options)
                                          : storeText(*text, value, options, gazeErrorGiven);
    if (!stored) {
      const std::string hint =
          number != nullptr ? " (" + std::string(number->range) + ")" : hintFor(*text);
      // For "--rate 0" this reads: bad value for --rate: 0 (samples a second, a whole number from
      // 1 to 10000).
      return "bad value for " + std::string(option) + ": " + std::string(value) + hint;
    }
  }
  if (const auto conflict = conflictIn(options, mouse)) return *conflict;
  // Set only after conflictIn, which needs to find PathFile still in options.gaze to see that both
  // sources were asked for.
  if (mouse) options.gaze = GazeSource::Mouse;
  // A gaze that is given is reported where it is given, until a calibration.
  if (options.gaze != GazeSource::Person && !gazeErrorGiven) {
    // An explicit --gaze-error wins: "--mouse-gaze --gaze-error typical" does not get here and
    // keeps the typical error.
    options.config.gazeError = GazeError::none();
  }
  return options;
}

}  // namespace tiravo::sim::program
