// The tiravo-sim program running in the background for a test, on a free
// port, as a person starts it; it ends with "ET_QUT" (or its time limit).
#pragma once

#include <future>
#include <string>
#include <vector>

#include "program_run.h"
#include "raw_udp_client.h"
#include "udp_peer.h"

namespace tiravo::sim::test {

class RunningSimulatorProgram {
 public:
  // Starts the program with `arguments` and "--listen" on a free port.
  explicit RunningSimulatorProgram(std::vector<std::string> arguments,
                                   std::chrono::seconds limit = std::chrono::seconds(30));
  ~RunningSimulatorProgram();
  RunningSimulatorProgram(const RunningSimulatorProgram&) = delete;
  RunningSimulatorProgram& operator=(const RunningSimulatorProgram&) = delete;

  const Endpoint& listen() const { return listen_; }
  // True once the program has bound its port.
  bool up() const { return up_; }
  // Sends "ET_QUT" and waits for the program's end (bounded by its limit).
  tiravo::test::ProgramResult quit();

 private:
  Endpoint listen_;
  bool up_ = false;
  std::future<tiravo::test::ProgramResult> program_;
  std::optional<tiravo::test::ProgramResult> result_;
};

// The gaze of one "ET_SPL" of the format "%TU %ET %SX %SY" from a binocular
// tracker: time stamp, each eye's x and y (0 0 for a closed or lost eye).
struct SampleGaze {
  std::int64_t timeUs = 0;
  double leftX = 0.0, rightX = 0.0, leftY = 0.0, rightY = 0.0;
  bool leftFound() const { return leftX != 0.0 || leftY != 0.0; }
  bool rightFound() const { return rightX != 0.0 || rightY != 0.0; }
};
std::optional<SampleGaze> readSampleGaze(std::string_view datagram);

// Asks the program at `server` for samples "%TU %ET %SX %SY" (sent to `client`).
void startGazeStream(const RawUdpClient& client, const Endpoint& server);

}  // namespace tiravo::sim::test
