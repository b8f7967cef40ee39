// The sample path to an LSL inlet, beside the library's own sample callback
// in the same run: a sender stamps its steady clock into each "ET_SPL" (a
// binocular sample) as the server's time stamp and paces them at a fixed
// rate to the library, connected to an in-process simulator that streams
// nothing by itself. With the outlet on, liblsl's own inlet in a process of
// its own (tests/lsl/lsl_inlet) subscribes and notes when each sample is
// pulled (lsl_local_clock, the same monotonic clock on Linux). Per phase:
// the latency from the stamp to the sample callback and to the inlet, and
// the CPU time of the library's threads (every thread of this process but
// the sender: the receive loop, the callback thread, the outlet thread and
// liblsl's), in milliseconds per second of stream.
//
// Run by hand, with every process kept on loopback:
//   LSLAPICFG=build-dir/lsl_loopback.cfg build-dir/bench/lsl_outlet_bench [seconds-per-phase]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "child_process.h"
#include "loopback_stream.h"
#include "quiet_simulator.h"
#include "thread_cpu.h"

namespace {

using namespace bench;

// CPU time (user + system) of this process, in ms, without the calling
// thread (the sender). Threads that ended during a phase are counted in the
// process's total, which holds them.
double LibraryCpuMilliseconds() {
  return 1000.0 * (ProcessCpuSeconds() - CallingThreadCpuSeconds());
}

Latencies* callbackLatencies = nullptr;
void TR_API OnSample(GazeSampleStruct sample) { callbackLatencies->Add(sample.timestamp); }

struct Phase {
  std::int64_t callbackP50 = 0, callbackP99 = 0, inletP50 = -1, inletP99 = -1;
  double libraryCpu = 0.0;
  long long sent = 0, lost = 0, pulled = 0;
};

// The inlet's latencies from its output: each sample's pull moment minus
// its server time stamp (the sender's stamp), for stamps from `from` on.
Latencies InletLatencies(const std::string& output, std::int64_t from, int capacity) {
  Latencies latencies(capacity);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("G ")) continue;
    std::istringstream fields(line.substr(2));
    double lslTime = 0.0, pulledAt = 0.0, stamp = 0.0;
    if (!(fields >> lslTime >> pulledAt >> stamp)) continue;
    if (stamp < static_cast<double>(from)) continue;
    if (latencies.values.size() < latencies.values.capacity()) {
      latencies.values.push_back(static_cast<std::int64_t>(pulledAt * 1e6 - stamp));
    }
  }
  return latencies;
}

Phase Run(int libraryPort, int rate, double seconds, bool outlet) {
  const int count = static_cast<int>(rate * seconds);
  const std::string sourceId = "tiravo-bench-" + std::to_string(getpid());
  const std::string inletFile = (std::filesystem::temp_directory_path() /
                                 ("lsl-outlet-bench-" + std::to_string(getpid()) + ".txt"))
                                    .string();
  std::unique_ptr<tiravo::test::ChildProcess> inlet;
  if (outlet) {
    if (tr_StartLslOutlet("TiravoBench", sourceId.c_str()) != RC_SUCCESS) {
      std::fprintf(stderr, "tr_StartLslOutlet failed: is LSLAPICFG set and liblsl there?\n");
      std::exit(1);
    }
    inlet = std::make_unique<tiravo::test::ChildProcess>(
        TIRAVO_LSL_INLET_PATH, std::vector<std::string>{sourceId, inletFile, "600"}, inletFile);
    // The inlet subscribes while a warm-up stream runs.
    const auto end = Clock::now() + 60s;
    while (inlet->Output().find("READY") == std::string::npos && Clock::now() < end) {
      SendStream(libraryPort, rate, rate / 10, StampedBinocularSample);
    }
    SendStream(libraryPort, rate, rate / 2, StampedBinocularSample);
  }
  Latencies callbacks(count);
  callbackLatencies = &callbacks;
  tr_SetSampleCallback(OnSample);
  const std::int64_t from = NowMicros();
  const double cpuBefore = LibraryCpuMilliseconds();
  SendStream(libraryPort, rate, count, StampedBinocularSample);
  std::this_thread::sleep_for(100ms);
  Phase phase;
  phase.libraryCpu = (LibraryCpuMilliseconds() - cpuBefore) / seconds;
  tr_SetSampleCallback(nullptr);
  phase.callbackP50 = callbacks.Percentile(0.5);
  phase.callbackP99 = callbacks.Percentile(0.99);
  if (outlet) {
    tr_StopLslOutlet();
    LslOutletStatusStruct status{};
    status.size = sizeof status;
    tr_GetLslOutletStatus(&status);
    phase.sent = status.samplesSent;
    phase.lost = status.samplesLost;
    inlet->WaitForExit(60s);
    Latencies pulled = InletLatencies(inlet->Output(), from, count);
    phase.pulled = static_cast<long long>(pulled.values.size());
    phase.inletP50 = pulled.Percentile(0.5);
    phase.inletP99 = pulled.Percentile(0.99);
    std::error_code ignored;
    std::filesystem::remove(inletFile, ignored);
    std::filesystem::remove(inletFile + ".stderr", ignored);
  }
  return phase;
}

void Print(int rate, const char* label, int count, const Phase& phase) {
  std::printf("%6d  %-6s %7d | %6lld %6lld | %6lld %6lld %7lld | %8.1f | %8lld %5lld\n", rate,
              label, count, static_cast<long long>(phase.callbackP50),
              static_cast<long long>(phase.callbackP99), static_cast<long long>(phase.inletP50),
              static_cast<long long>(phase.inletP99), phase.pulled, phase.libraryCpu, phase.sent,
              phase.lost);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
  if (std::getenv("LSLAPICFG") == nullptr) {
    std::fprintf(stderr, "set LSLAPICFG (build-dir/lsl_loopback.cfg keeps LSL on loopback)\n");
    return 1;
  }
  // The liblsl of the build unless another is named.
  setenv("TIRAVO_LSL_LIBRARY", TIRAVO_LIBLSL_FILE, 0);
  const int libraryPort = FreeUdpPort();
  const auto simulator = ConnectToQuietSimulator(libraryPort);
  if (!simulator) return 1;
  std::printf(
      "latency in microseconds, sender stamp to receiver; CPU of the library's threads "
      "in ms per s of stream\n");
  std::printf("%6s  %-6s %7s | %-13s | %-21s | %-8s | %s\n", "rate", "outlet", "sent",
              "callback p50 p99", "inlet p50 p99 pulled", "library", "outlet sent lost");
  for (int rate : {500, 2000}) {
    const int count = static_cast<int>(rate * seconds);
    Print(rate, "off", count, Run(libraryPort, rate, seconds, false));
    Print(rate, "on", count, Run(libraryPort, rate, seconds, true));
  }
  tr_Disconnect();
  simulator->stop();
  return 0;
}
