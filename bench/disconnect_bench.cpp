// The time tr_Disconnect takes to end the connection's threads: connect to
// an in-process simulator (default device, its sample stream on), let the
// connection settle, disconnect, repeat. Printed on idle cores and again
// with a spinning thread on every core (a busy machine, where each thread
// that must run before the disconnect returns waits for a core).
//
// Run by hand: build-dir/bench/disconnect_bench [rounds]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "connected_simulator.h"
#include "loopback_stream.h"
#include "tiravo/sim/simulator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds of each disconnect; empty when a connect failed.
std::vector<double> DisconnectTimes(int rounds, int libraryPort) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    tiravo::sim::SimulatorConfig config;
    const auto simulator = tiravo::test::ConnectToNewSimulator(config, libraryPort);
    if (!simulator) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = Clock::now();
    tr_Disconnect();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return times;
}

void PrintRow(const char* load, std::vector<double> times) {
  if (times.empty()) {
    std::printf("%-6s could not connect\n", load);
    return;
  }
  std::sort(times.begin(), times.end());
  const auto at = [&](double q) { return times[static_cast<std::size_t>(q * (times.size() - 1))]; };
  std::printf("%-6s %5zu %8.2f %8.2f %8.2f\n", load, times.size(), at(0.5), at(0.9), times.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const int libraryPort = bench::FreeUdpPort();
  std::printf("tr_Disconnect in milliseconds\n%-6s %5s %8s %8s %8s\n", "cores", "n", "p50", "p90",
              "max");
  PrintRow("idle", DisconnectTimes(rounds, libraryPort));

  std::atomic<bool> spin{true};
  std::vector<std::thread> spinners;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < cores; ++i) {
    spinners.emplace_back([&] {
      while (spin.load(std::memory_order_relaxed)) {
      }
    });
  }
  PrintRow("busy", DisconnectTimes(rounds, libraryPort));
  spin = false;
  for (std::thread& spinner : spinners) spinner.join();
  return 0;
}
