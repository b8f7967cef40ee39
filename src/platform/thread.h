// Named worker threads of the platform layer. A WorkerThread owns one
// std::thread; Join is idempotent and safe from any thread but its own.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace tiravo::platform {

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts `body` on a new thread whose system name is `name` (cut to the
  // 15 characters the kernel keeps). A thread still running is joined first.
  void Start(const char* name, std::function<void()> body);
  // Waits until the thread has ended; true when a thread was joined.
  bool Join();
  bool Running() const { return thread_.joinable(); }
  const std::string& name() const { return name_; }

 private:
  std::thread thread_;
  std::string name_;
};

// True on a thread started by a WorkerThread (the library's own threads).
bool OnWorkerThread();

// True while the process ends with the library loaded: the system has
// ended every other thread already (Windows), so unloading must not wait for
// or lock against them. Always false on Linux, where threads outlive exit's
// destructors and are ended by the library itself.
bool ProcessIsEnding();

}  // namespace tiravo::platform
