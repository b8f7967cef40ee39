// CPU time of this process and of its threads, as the benchmarks read it
// to weigh the library's threads against a baseline (Linux, /proc).
#pragma once

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// One thread of this process: its id and its name as the system keeps it
// (15 characters at most; the main thread's is the program's).
struct ProcessThread {
  pid_t tid;
  std::string name;
};

inline pid_t CallingThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

inline std::vector<ProcessThread> ProcessThreads() {
  std::vector<ProcessThread> threads;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    threads.push_back({static_cast<pid_t>(std::atoi(entry.path().filename().c_str())), name});
  }
  return threads;
}

// The name the main thread carries: the program's, as the system keeps it.
inline std::string MainThreadName() {
  std::string name;
  std::getline(std::ifstream("/proc/self/comm"), name);
  return name;
}

// Seconds the thread has run on a core so far (the first field of its
// schedstat, in nanoseconds); 0 once it has ended.
inline double ThreadCpuSeconds(pid_t tid) {
  std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  double nanoseconds = 0;
  schedstat >> nanoseconds;
  return nanoseconds / 1e9;
}

// The run time of the threads that `counts` takes, summed.
template <class Counts>
double ThreadsCpuSeconds(Counts counts) {
  double seconds = 0;
  for (const ProcessThread& thread : ProcessThreads()) {
    if (counts(thread)) seconds += ThreadCpuSeconds(thread.tid);
  }
  return seconds;
}

inline double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// User and system time of the whole process, threads that ended included.
inline double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// User and system time of the calling thread.
inline double CallingThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

}  // namespace bench
