// The library's threads, in one list that ending them walks. Each thread is
// a member of its module's state (`GazeModule::dataCollectorThread`, ...);
// the module registers it here when the library object is built, with the
// name its end is logged under and its place in the order in which the
// threads are ended. A thread that every successful connect starts also
// gives its body and its place in the order of those starts.
//
// Places are ranks, not positions: the threads are walked by ascending rank,
// so a new thread takes a free rank between its neighbours (the ranks are
// spaced by ten for that). Two threads with
// one rank are refused at registration (the load fails), as their order
// would be left to chance.
#pragma once

#include <string_view>
#include <vector>

#include "platform/thread.h"

namespace tiravo {

// How a thread started by every successful connect is started.
struct ConnectStart {
  // Rank among the threads started at connect; lower starts first.
  int rank = 0;
  // The thread's system name.
  const char* name = nullptr;
  void (*body)() = nullptr;
};

struct RegisteredThread {
  platform::WorkerThread* thread = nullptr;
  // The name the thread carries in the log lines about its end.
  std::string_view logName;
  // Rank in the order of ending; lower ends first.
  int stopRank = 0;
  // Set for the threads started by every successful connect.
  ConnectStart connectStart;
};

class ThreadRegistry {
 public:
  // Registers a thread that its module starts itself. Throws
  // std::logic_error when the thread or its stop rank is registered already.
  void Register(platform::WorkerThread& thread, std::string_view logName, int stopRank);
  // Registers a thread that every successful connect starts; throws also
  // when its start has no body or name, or its start rank is taken.
  void Register(platform::WorkerThread& thread, std::string_view logName, int stopRank,
                ConnectStart start);

  // Every thread, in the order of ending.
  const std::vector<RegisteredThread>& InStopOrder() const { return inStopOrder_; }
  // The threads started at connect, in the order of starting.
  const std::vector<RegisteredThread>& InConnectStartOrder() const { return inStartOrder_; }

 private:
  void Add(const RegisteredThread& entry);

  std::vector<RegisteredThread> inStopOrder_;
  std::vector<RegisteredThread> inStartOrder_;
};

// The registry of the loaded library. Its threads are registered while the
// library object is built and the list is only read afterwards.
ThreadRegistry& Threads();

}  // namespace tiravo
