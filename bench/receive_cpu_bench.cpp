// The receive loop's CPU against a bare receiver's, on the same stream at the
// same time: two simulators (tiravo-sim, each a program of its own) stream
// LYN samples at 2000 Hz, one to the library (connected through the public
// API, no callback, nothing read), one to a bare receiver in a child process
// (this program again, with --bare) that waits with poll on its one socket
// and takes each datagram with recvfrom. Both measure the same two windows
// of steady-clock time, one after the other, each as long as a round:
//   - CPU, in the first: user + system time, per cent of one core. The
//     library's figure is this whole process (its threads and this program's
//     main thread, which sleeps through the window); the receive thread's
//     own share (DataCollector, from /proc/self/task/*/schedstat) beside it.
//   - system calls per datagram, in the second (apart, so that the
//     counting's own cost is not in the CPU figures): every system call
//     entered by the measured threads, counted by the kernel's raw_syscalls:sys_enter tracepoint
//     with one perf counter per thread (perf_event_open; no ptrace, so the receivers run at their
//     own pace). The library's figure counts every thread of the library (not the main thread); its
//     receive thread's alone beside it. Threads started during the window are not counted. Needs
//     tracefs (mounted at /sys/kernel/tracing; `perf stat -e raw_syscalls:sys_enter true` mounts
//     it) and the right to count (root, or perf_event_paranoid <= 1); otherwise the column reads
//     n/a.
// Each round prints its row; the last row is the median of each column
// over the rounds.
//
// Run by hand: build-dir/bench/receive_cpu_bench [seconds-per-window [rounds]]
//   (defaults 5 and 3; a round takes two windows and 0.7 s)
#include <fcntl.h>
#include <linux/perf_event.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "thread_cpu.h"
#include "udp_peer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using tiravo::test::FreeUdpPort;

constexpr int kRate = 2000;
constexpr int kReceiveBufferBytes = 1 << 20;  // the library's receive buffer size

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

void SleepUntilNs(std::int64_t ns) {
  std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(ns)));
}

std::int64_t ProcessCpuNs() { return static_cast<std::int64_t>(bench::ProcessCpuSeconds() * 1e9); }

// ---- system call counters -------------------------------------------------

// The id of the raw_syscalls:sys_enter tracepoint; -1 without tracefs.
long long SyscallTracepointId() {
  for (const char* path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                           "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
    std::ifstream file(path);
    long long id = -1;
    if (file >> id) return id;
  }
  return -1;
}

// Counts the system calls one thread enters while enabled; fd -1 when the
// kernel refused the counter.
class SyscallCounter {
 public:
  SyscallCounter(long long tracepointId, pid_t tid) {
    if (tracepointId < 0) return;
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.config = static_cast<std::uint64_t>(tracepointId);
    attr.disabled = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, tid, -1, -1, PERF_FLAG_FD_CLOEXEC));
  }
  ~SyscallCounter() {
    if (fd_ >= 0) close(fd_);
  }
  SyscallCounter(const SyscallCounter&) = delete;
  SyscallCounter& operator=(const SyscallCounter&) = delete;
  SyscallCounter(SyscallCounter&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

  bool Works() const { return fd_ >= 0; }
  void Enable() const {
    if (fd_ >= 0) ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  void Disable() const {
    if (fd_ >= 0) ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
  }
  long long Count() const {
    std::uint64_t count = 0;
    if (fd_ < 0 || read(fd_, &count, sizeof count) != sizeof count) return -1;
    return static_cast<long long>(count);
  }

 private:
  int fd_ = -1;
};

// ---- the bare receiver (child process) -----------------------------------

// A round's two windows of steady-clock time, nanoseconds: CPU time is taken
// over [start, counted), system calls are counted over [counted, end), so
// that the counters' own cost is not in the CPU figures.
struct Window {
  std::int64_t start;
  std::int64_t counted;
  std::int64_t end;
};

// poll on the one socket, recvfrom each datagram, nothing else; prints
// "cpu_ns datagrams bytes counted_datagrams syscalls" of the window.
int BareReceiver(int simPort, int receivePort, const Window& window) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = htons(static_cast<std::uint16_t>(receivePort));
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return 1;
  tiravo::test::UdpPeer commands;
  commands.SendTo("127.0.0.1", simPort, "ET_STR\n");

  SyscallCounter counter(SyscallTracepointId(), 0);
  char buffer[50'001];
  const auto receiveUntil = [&](std::int64_t untilNs, long long& datagrams, long long& bytes) {
    for (std::int64_t now = NowNs(); now < untilNs; now = NowNs()) {
      pollfd wait{fd, POLLIN, 0};
      const int timeoutMs = static_cast<int>((untilNs - now) / 1'000'000 + 1);
      if (poll(&wait, 1, timeoutMs) <= 0) continue;
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t n =
          recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n >= 0) {
        ++datagrams;
        bytes += n;
      }
    }
  };
  long long datagrams = 0, bytes = 0;
  receiveUntil(window.start, datagrams, bytes);  // the stream settles
  datagrams = bytes = 0;
  const std::int64_t cpuBefore = ProcessCpuNs();
  receiveUntil(window.counted, datagrams, bytes);
  const std::int64_t cpu = ProcessCpuNs() - cpuBefore;
  long long countedDatagrams = 0, countedBytes = 0;
  counter.Enable();
  receiveUntil(window.end, countedDatagrams, countedBytes);
  counter.Disable();
  commands.SendTo("127.0.0.1", simPort, "ET_EST\n");
  std::printf("%lld %lld %lld %lld %lld\n", static_cast<long long>(cpu), datagrams, bytes,
              countedDatagrams, counter.Count());
  close(fd);
  return 0;
}

struct BareResult {
  std::int64_t cpuNs = 0;
  long long datagrams = 0;
  long long bytes = 0;
  long long countedDatagrams = 0;
  long long syscalls = -1;
};

// Runs this program as the bare receiver for the window and reads its line.
bool RunBare(int simPort, int receivePort, const Window& window, BareResult& result) {
  int out[2];
  if (pipe(out) != 0) return false;
  std::vector<std::string> args = {"/proc/self/exe",
                                   "--bare",
                                   std::to_string(simPort),
                                   std::to_string(receivePort),
                                   std::to_string(window.start),
                                   std::to_string(window.counted),
                                   std::to_string(window.end)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return false;
  }
  FILE* line = fdopen(out[0], "r");
  long long cpu = 0;
  const int fields = std::fscanf(line, "%lld %lld %lld %lld %lld", &cpu, &result.datagrams,
                                 &result.bytes, &result.countedDatagrams, &result.syscalls);
  std::fclose(line);
  int status = 0;
  waitpid(child, &status, 0);
  result.cpuNs = cpu;
  return fields == 5 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- the library ----------------------------------------------------------

// Every thread of this process but the calling (main) one.
std::vector<bench::ProcessThread> LibraryTasks() {
  std::vector<bench::ProcessThread> tasks = bench::ProcessThreads();
  const pid_t self = bench::CallingThreadId();
  std::erase_if(tasks, [&](const bench::ProcessThread& task) { return task.tid == self; });
  return tasks;
}

std::int64_t ThreadCpuNs(pid_t tid) {
  return static_cast<std::int64_t>(bench::ThreadCpuSeconds(tid) * 1e9);
}

long long LibraryDatagrams() {
  StreamStatisticsStruct statistics{};
  statistics.size = sizeof statistics;
  tr_GetStreamStatistics(&statistics);
  return statistics.datagramsReceived;
}

struct LibraryResult {
  std::int64_t cpuNs = 0;
  std::int64_t receiveThreadCpuNs = 0;
  long long datagrams = 0;
  long long countedDatagrams = 0;
  long long syscalls = -1;
  long long receiveThreadSyscalls = -1;
};

LibraryResult MeasureLibrary(const Window& window) {
  const long long tracepoint = SyscallTracepointId();
  const std::vector<bench::ProcessThread> tasks = LibraryTasks();
  std::vector<SyscallCounter> counters;
  pid_t receiveThread = 0;
  for (const bench::ProcessThread& task : tasks) {
    counters.emplace_back(tracepoint, task.tid);
    if (task.name == "DataCollector") receiveThread = task.tid;
  }
  const bool counting =
      !counters.empty() && std::all_of(counters.begin(), counters.end(),
                                       [](const SyscallCounter& c) { return c.Works(); });
  LibraryResult result;
  SleepUntilNs(window.start);
  const std::int64_t cpuBefore = ProcessCpuNs();
  const std::int64_t threadBefore = receiveThread ? ThreadCpuNs(receiveThread) : 0;
  const long long datagramsBefore = LibraryDatagrams();
  SleepUntilNs(window.counted);
  result.cpuNs = ProcessCpuNs() - cpuBefore;
  result.receiveThreadCpuNs = receiveThread ? ThreadCpuNs(receiveThread) - threadBefore : 0;
  const long long datagramsCounted = LibraryDatagrams();
  result.datagrams = datagramsCounted - datagramsBefore;
  for (const SyscallCounter& counter : counters) counter.Enable();
  SleepUntilNs(window.end);
  for (const SyscallCounter& counter : counters) counter.Disable();
  result.countedDatagrams = LibraryDatagrams() - datagramsCounted;
  if (counting) {
    result.syscalls = 0;
    for (std::size_t i = 0; i < counters.size(); ++i) {
      const long long count = counters[i].Count();
      result.syscalls += count;
      if (tasks[i].tid == receiveThread) result.receiveThreadSyscalls = count;
    }
  }
  return result;
}

// ---- the run ---------------------------------------------------------------

pid_t StartSimulator(int listenPort, int sendPort) {
  const std::string listen = "127.0.0.1:" + std::to_string(listenPort);
  const std::string send = "127.0.0.1:" + std::to_string(sendPort);
  std::vector<std::string> args = {
      TIRAVO_SIM_PROGRAM, "--device", "LYN",    "--rate", std::to_string(kRate),
      "--listen",         listen,     "--send", send};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Its start-up lines would come between the table's.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t simulator = 0;
  const int spawned =
      posix_spawn(&simulator, TIRAVO_SIM_PROGRAM, &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  return spawned == 0 ? simulator : 0;
}

void StopSimulator(pid_t simulator) {
  if (simulator == 0) return;
  kill(simulator, SIGTERM);
  waitpid(simulator, nullptr, 0);
}

struct Row {
  double libraryCpu;  // per cent of a core
  double receiveCpu;  // the receive thread's share of it
  double bareCpu;
  double ratio;
  double librarySyscalls;  // per datagram; < 0: not counted
  double receiveSyscalls;
  double bareSyscalls;
  double libraryDatagrams;  // per second
  double bareDatagrams;
  double bareBytes;  // mean datagram size
};

double PerDatagram(long long count, long long datagrams) {
  return count >= 0 && datagrams > 0 ? static_cast<double>(count) / datagrams : -1.0;
}

// A per-datagram figure, or n/a when it was not counted.
std::string Calls(double value) {
  if (value < 0) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void PrintRow(const char* label, const Row& r) {
  std::printf("%-7s %8.2f %8.2f %8.2f %6.2f | %8s %8s %8s | %7.0f %7.0f %6.0f\n", label,
              r.libraryCpu, r.receiveCpu, r.bareCpu, r.ratio, Calls(r.librarySyscalls).c_str(),
              Calls(r.receiveSyscalls).c_str(), Calls(r.bareSyscalls).c_str(), r.libraryDatagrams,
              r.bareDatagrams, r.bareBytes);
  std::fflush(stdout);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--bare") == 0) {
    return BareReceiver(std::atoi(argv[2]), std::atoi(argv[3]),
                        {std::atoll(argv[4]), std::atoll(argv[5]), std::atoll(argv[6])});
  }
  const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 5.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  const int librarySimPort = FreeUdpPort();
  const int libraryPort = FreeUdpPort();
  const int bareSimPort = FreeUdpPort();
  const int barePort = FreeUdpPort();
  const pid_t librarySim = StartSimulator(librarySimPort, libraryPort);
  const pid_t bareSim = StartSimulator(bareSimPort, barePort);
  if (librarySim == 0 || bareSim == 0) {
    std::fprintf(stderr, "receive_cpu_bench: cannot start %s\n", TIRAVO_SIM_PROGRAM);
    StopSimulator(librarySim);
    StopSimulator(bareSim);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // until they listen

  tr_SetConnectionTimeout(5);
  const int connected = tr_Connect("127.0.0.1", librarySimPort, "127.0.0.1", libraryPort);
  std::vector<Row> rows;
  bool bareFailed = false;
  if (connected == RC_SUCCESS) {
    std::printf(
        "LYN at %d Hz, no callback: CPU in per cent of a core, system calls per datagram,"
        " %.1f s a round\n",
        kRate, seconds);
    std::printf("%-7s %8s %8s %8s %6s | %8s %8s %8s | %7s %7s %6s\n", "round", "library", "receive",
                "bare", "ratio", "lib sys", "recv sys", "bare sys", "lib/s", "bare/s", "bytes");
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the stream settles
    for (int round = 0; round < rounds && !bareFailed; ++round) {
      // The bare stream settles first; then CPU, then the counted calls.
      const std::int64_t startNs = NowNs() + 700'000'000;
      const auto length = static_cast<std::int64_t>(seconds * 1e9);
      const Window window{startNs, startNs + length, startNs + 2 * length};
      BareResult bare;
      std::thread bareRun([&] { bareFailed = !RunBare(bareSimPort, barePort, window, bare); });
      const LibraryResult library = MeasureLibrary(window);
      bareRun.join();
      if (bareFailed) break;
      const auto cpuWindow = static_cast<double>(length);
      Row row{};
      row.libraryCpu = 100.0 * static_cast<double>(library.cpuNs) / cpuWindow;
      row.receiveCpu = 100.0 * static_cast<double>(library.receiveThreadCpuNs) / cpuWindow;
      row.bareCpu = 100.0 * static_cast<double>(bare.cpuNs) / cpuWindow;
      row.ratio = row.bareCpu > 0 ? row.libraryCpu / row.bareCpu : 0.0;
      row.librarySyscalls = PerDatagram(library.syscalls, library.countedDatagrams);
      row.receiveSyscalls = PerDatagram(library.receiveThreadSyscalls, library.countedDatagrams);
      row.bareSyscalls = PerDatagram(bare.syscalls, bare.countedDatagrams);
      row.libraryDatagrams = static_cast<double>(library.datagrams) * 1e9 / cpuWindow;
      row.bareDatagrams = static_cast<double>(bare.datagrams) * 1e9 / cpuWindow;
      row.bareBytes = bare.datagrams > 0 ? static_cast<double>(bare.bytes) / bare.datagrams : 0;
      rows.push_back(row);
      PrintRow(std::to_string(round + 1).c_str(), row);
    }
    tr_Disconnect();
  }
  StopSimulator(librarySim);
  StopSimulator(bareSim);
  if (connected != RC_SUCCESS) {
    std::fprintf(stderr, "receive_cpu_bench: tr_Connect gave %d\n", connected);
    return 1;
  }
  if (bareFailed || rows.empty()) {
    std::fprintf(stderr, "receive_cpu_bench: the bare receiver failed\n");
    return 1;
  }
  const auto median = [&](double Row::*field) {
    std::vector<double> values;
    for (const Row& row : rows) values.push_back(row.*field);
    return Median(values);
  };
  Row m{};
  for (double Row::*field : {&Row::libraryCpu, &Row::receiveCpu, &Row::bareCpu, &Row::ratio,
                             &Row::librarySyscalls, &Row::receiveSyscalls, &Row::bareSyscalls,
                             &Row::libraryDatagrams, &Row::bareDatagrams, &Row::bareBytes}) {
    m.*field = median(field);
  }
  PrintRow("median", m);
  return 0;
}
