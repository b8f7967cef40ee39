// tiravo-sim: a tracking server for developing and testing experiments
// without a tracker. Runs until SIGINT, SIGTERM or "ET_QUT".
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "program/gaze_path_file.h"
#include "program/mouse_gaze.h"
#include "program/options.h"
#include "tiravo/sim/simulator.h"

namespace {

using namespace tiravo::sim;
using namespace tiravo::sim::program;

// Reports a failed start on stderr; `status` 2 for what the command line
// asked wrongly, 1 for what could not be done.
int fail(const std::string& message, int status) {
  std::cerr << "tiravo-sim: " << message << "\n";
  return status;
}

// "%g" drops trailing zeros, so 2.0 prints as "2" and 2.5 as "2.5"; with six significant digits at
// most, any value fits the buffer.
std::string formatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = parseOptions(argc, argv);
  if (auto* problem = std::get_if<std::string>(&parsed)) return fail(*problem, 2);
  // A reference into `parsed`, which therefore has to stay unmoved until main returns.
  const Options& options = std::get<Options>(parsed);
  if (options.help) {
    std::cout << usage();
    return 0;
  }
  if (options.programVersion) {
    std::cout << "tiravo-sim " << TIRAVO_SIM_PROGRAM_VERSION << "\n";
    return 0;
  }

  std::optional<std::vector<ScriptedFixation>> path;
  // The file is read before the simulator exists, so a bad path ends the program with status 2 and
  // no socket bound. For the other sources `path` stays unset and setGazePath is not called.
  if (options.gaze == GazeSource::PathFile) {
    auto read = readGazePathFile(options.gazePathFile);
    if (auto* problem = std::get_if<std::string>(&read)) {
      return fail("gaze path " + options.gazePathFile.string() + ", " + *problem, 2);
    }
    path = std::move(std::get<std::vector<ScriptedFixation>>(read));
  }
  // Declared before `simulator` so that it is destroyed after it: the gaze source below holds a
  // bare pointer to this object and is called on the frame thread.
  std::unique_ptr<MouseGaze> mouse;
  if (options.gaze == GazeSource::Mouse) {
    auto opened = openMouseGaze();
    if (auto* problem = std::get_if<std::string>(&opened)) return fail(*problem, 1);
    mouse = std::move(std::get<std::unique_ptr<MouseGaze>>(opened));
  }

  // The signals are taken by this thread only, with sigtimedwait below; the
  // simulator's threads inherit the blocked mask.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  // Has to come before start() creates its threads. Unblocked, SIGINT or SIGTERM would by default
  // kill the process at once, and stop() below would not run.
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

  // A copy, because it is moved into the simulator while the messages below still read
  // options.config.
  SimulatorConfig simulatorConfig = options.config;
  if (mouse) simulatorConfig.gazeSource = [source = mouse.get()] { return source->now(); };
  Simulator simulator(std::move(simulatorConfig));
  if (path) simulator.setGazePath(std::move(*path), GazePathStart::EachStreamStart);
  try {
    simulator.start();
  } catch (const std::exception& error) {
    return fail(error.what(), 1);
  }
  // Taken after start() succeeded, so the delay before silence counts from when the server
  // listens.
  const auto started = std::chrono::steady_clock::now();
  const SimulatorConfig& config = options.config;
  // The address comes from the simulator, not the config, since a configured port 0 is replaced by
  // a free one.
  std::cout << "tiravo-sim: listening on " << simulator.listenEndpoint().text() << ", sending to "
            << (config.reply ? config.reply->text()
                             : std::string("the sender of the last datagram"))
            << ", " << config.sampleRate << " Hz" << std::endl;
  switch (options.gaze) {
    case GazeSource::Person:
      std::cout << "tiravo-sim: gaze of a simulated person (seed " << config.seed << ")";
      break;
    case GazeSource::Mouse:
      std::cout << "tiravo-sim: gaze from the mouse pointer on display " << mouse->displayName()
                << " (held: left button both eyes closed, middle the left eye lost, right the "
                   "right eye lost)";
      break;
    case GazeSource::PathFile:
      std::cout << "tiravo-sim: gaze along the path in " << options.gazePathFile.string();
      break;
  }
  std::cout << std::endl;
  // `reply` is set here: start() throws for a simulator on the network without one.
  if (config.allowNetwork && !simulator.listenEndpoint().isLoopback()) {
    std::cout << "tiravo-sim: on the network: takes datagrams only from " << config.reply->address
              << std::endl;
  }

  bool silent = false;
  const timespec tick{0, 50'000'000};
  while (simulator.running()) {
    // Returns the signal's number, or -1 when the 50 ms pass without one; the loop then looks
    // again whether "ET_QUT" ended the simulator.
    if (sigtimedwait(&endSignals, nullptr, &tick) > 0) break;
    // Checked once a tick, so 2.5 seconds take effect up to about 50 ms late; `silent` keeps the
    // switch and its message to one time.
    if (!silent && options.silentAfterSeconds &&
        std::chrono::steady_clock::now() - started >=
            std::chrono::duration<double>(*options.silentAfterSeconds)) {
      // Receives on (and ends on "ET_QUT"), but answers and sends nothing.
      simulator.setSilent(true);
      silent = true;
      std::cout << "tiravo-sim: silent from now on (--silent-after "
                << formatSeconds(*options.silentAfterSeconds) << ")" << std::endl;
    }
  }
  // Reached after a signal and after "ET_QUT" alike; stop() allows both.
  simulator.stop();
  std::cout << "tiravo-sim: stopped" << std::endl;
  return 0;
}
