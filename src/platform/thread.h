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
  // Joins the thread; on the thread itself (one that ends the process, its
  // exit destroying the library's objects) it is let go instead, as no
  // thread can wait for its own end.
  ~WorkerThread();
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

inline WorkerThread::~WorkerThread() {
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  Join();
}

// True on a thread started by a WorkerThread (the library's own threads).
bool OnWorkerThread();

// True while the process ends with the library loaded: the system has
// ended every other thread already (Windows), so unloading must not wait for
// or lock against them. Always false on Linux, where threads outlive exit's
// destructors and are ended by the library itself.
bool ProcessIsEnding();

}  // namespace tiravo::platform
