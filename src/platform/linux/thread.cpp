#include "platform/thread.h"

#include <pthread.h>

namespace tiravo::platform {
namespace {

thread_local bool onWorkerThread = false;

}  // namespace

bool OnWorkerThread() { return onWorkerThread; }

bool ProcessIsEnding() { return false; }

void WorkerThread::Start(const char* name, std::function<void()> body) {
  Join();
  name_ = name;
  thread_ = std::thread([threadName = name_, body = std::move(body)] {
    pthread_setname_np(pthread_self(), threadName.substr(0, 15).c_str());
    onWorkerThread = true;
    body();
  });
}

bool WorkerThread::Join() {
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return false;
  thread_.join();
  return true;
}

}  // namespace tiravo::platform
