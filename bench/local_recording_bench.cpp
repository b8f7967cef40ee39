// The sample path with the local recording on, beside the same stream
// without it: a sender thread stamps its steady clock into each "ET_SPL"
// (a binocular LYN-like sample) and paces them at a fixed rate to the
// library, connected to an in-process simulator that streams nothing by
// itself. Per phase: the latency from the stamp to the sample callback and
// to a polling tr_GetSample caller, and the CPU time of the library's
// receive thread ("DataCollector") and of the writer ("LocalRecording"),
// read from /proc/self/task, in milliseconds per second of stream.
//
// Run by hand: build-dir/bench/local_recording_bench [seconds-per-phase]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "loopback_stream.h"
#include "quiet_simulator.h"
#include "thread_cpu.h"

namespace {

using namespace bench;

// Run time of this process's thread named `name`, in ms.
double ThreadCpuMilliseconds(const std::string& name) {
  return 1000.0 *
         ThreadsCpuSeconds([&](const ProcessThread& thread) { return thread.name == name; });
}

Latencies* callbackLatencies = nullptr;
void TR_API OnSample(GazeSampleStruct sample) { callbackLatencies->Add(sample.timestamp); }

struct Phase {
  std::int64_t callbackP50 = 0, callbackP99 = 0, pollP50 = 0, pollP99 = 0;
  double receiveCpu = 0.0, writerCpu = 0.0;
  long long written = 0, lost = 0;
};

Phase Run(int libraryPort, int rate, double seconds, const std::filesystem::path* dataset,
          int run) {
  const int count = static_cast<int>(rate * seconds);
  if (dataset != nullptr) {
    if (tr_StartLocalRecording(dataset->string().c_str(), "01", nullptr, "bench", nullptr, run) !=
        RC_SUCCESS) {
      std::fprintf(stderr, "tr_StartLocalRecording failed\n");
      std::exit(1);
    }
  }
  Latencies callbacks(count);
  Latencies polled(count);
  callbackLatencies = &callbacks;
  tr_SetSampleCallback(OnSample);
  std::atomic<bool> stop{false};
  std::thread poller([&] {
    GazeSampleStruct sample{};
    while (!stop.load(std::memory_order_relaxed)) {
      if (tr_GetSample(&sample) == RC_SUCCESS) polled.Add(sample.timestamp);
    }
  });
  const double receiveBefore = ThreadCpuMilliseconds("DataCollector");
  const double writerBefore = ThreadCpuMilliseconds("LocalRecording");
  SendStream(libraryPort, rate, count, StampedBinocularSample);
  std::this_thread::sleep_for(100ms);
  Phase phase;
  phase.receiveCpu = (ThreadCpuMilliseconds("DataCollector") - receiveBefore) / seconds;
  phase.writerCpu = (ThreadCpuMilliseconds("LocalRecording") - writerBefore) / seconds;
  stop = true;
  poller.join();
  tr_SetSampleCallback(nullptr);
  if (dataset != nullptr) {
    tr_StopLocalRecording();
    LocalRecordingStatusStruct status{};
    status.size = sizeof status;
    tr_GetLocalRecordingStatus(&status);
    phase.written = status.samplesWritten;
    phase.lost = status.samplesLost;
  }
  phase.callbackP50 = callbacks.Percentile(0.5);
  phase.callbackP99 = callbacks.Percentile(0.99);
  phase.pollP50 = polled.Percentile(0.5);
  phase.pollP99 = polled.Percentile(0.99);
  return phase;
}

void Print(int rate, const char* label, int sent, const Phase& phase) {
  std::printf("%6d  %-9s %7d | %6lld %6lld | %6lld %6lld | %8.1f %8.1f | %8lld %5lld\n", rate,
              label, sent, static_cast<long long>(phase.callbackP50),
              static_cast<long long>(phase.callbackP99), static_cast<long long>(phase.pollP50),
              static_cast<long long>(phase.pollP99), phase.receiveCpu, phase.writerCpu,
              phase.written, phase.lost);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
  const int libraryPort = FreeUdpPort();
  const auto simulator = ConnectToQuietSimulator(libraryPort);
  if (!simulator) return 1;
  const std::filesystem::path dataset = std::filesystem::temp_directory_path() /
                                        ("local-recording-bench-" + std::to_string(getpid()));

  std::printf("latency in microseconds, sender stamp to receiver; CPU in ms per s of stream\n");
  std::printf("%6s  %-9s %7s | %-13s | %-13s | %-17s | %s\n", "rate", "recording", "sent",
              "callback p50 p99", "polled p50 p99", "receive writer", "written lost");
  int run = 0;
  for (int rate : {500, 2000, 10000}) {
    const int count = static_cast<int>(rate * seconds);
    Print(rate, "off", count, Run(libraryPort, rate, seconds, nullptr, 0));
    Print(rate, "on", count, Run(libraryPort, rate, seconds, &dataset, ++run));
  }
  std::error_code ignored;
  std::filesystem::remove_all(dataset, ignored);
  tr_Disconnect();
  simulator->stop();
  return 0;
}
