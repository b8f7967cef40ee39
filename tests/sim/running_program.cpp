/*
 * Runs the simulator program on a background thread and stops it over UDP, and has two helpers for
 * its gaze samples. The constructor picks a port, launches the program and waits for the port to
 * be bound; quit() sends the command and collects the result.
 */
#include "running_program.h"

namespace tiravo::sim::test {

RunningSimulatorProgram::RunningSimulatorProgram(std::vector<std::string> arguments,
                                                 std::chrono::seconds limit)
    : listen_{"127.0.0.1", static_cast<std::uint16_t>(tiravo::test::FreeUdpPort())} {
  arguments.insert(arguments.end(), {"--listen", listen_.text()});
  tiravo::test::ProgramRun run(std::move(arguments));
  run.limit = limit;
  // The lambda copies `run`, since the thread outlives this constructor's local.
  program_ = std::async(std::launch::async,
                        [run] { return tiravo::test::RunProgram(TIRAVO_SIM_PATH, run); });
  up_ = tiravo::test::WaitUntilUdpPortBound(listen_.port, 10s);
}

RunningSimulatorProgram::~RunningSimulatorProgram() {
  if (!result_) quit();
}

tiravo::test::ProgramResult RunningSimulatorProgram::quit() {
  // A future gives its result only once, so it is kept for later calls and the destructor.
  if (!result_) {
    RawUdpClient client;
    client.send(listen_, "ET_QUT");
    result_ = program_.get();
  }
  return *result_;
}

std::optional<SampleGaze> readSampleGaze(std::string_view datagram) {
  const auto tokens = splitTokens(datagram);
  if (tokens.size() != 7 || tokens[0] != "ET_SPL" || tokens[2] != "b") return std::nullopt;
  SampleGaze sample;
  sample.timeUs = std::stoll(tokens[1]);
  sample.leftX = std::stod(tokens[3]);
  sample.rightX = std::stod(tokens[4]);
  sample.leftY = std::stod(tokens[5]);
  sample.rightY = std::stod(tokens[6]);
  return sample;
}

void startGazeStream(const RawUdpClient& client, const Endpoint& server) {
  client.send(server, "ET_FRM \"%TU %ET %SX %SY\"");
  client.send(server, "ET_STR");
}

}  // namespace tiravo::sim::test
