#include "state/thread_registry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tiravo {
namespace {

// Inserts `entry` into `list`, kept sorted by `rank`.
template <class Rank>
void InsertByRank(std::vector<RegisteredThread>& list, const RegisteredThread& entry, Rank rank) {
  auto place = std::upper_bound(
      list.begin(), list.end(), entry,
      [&](const RegisteredThread& a, const RegisteredThread& b) { return rank(a) < rank(b); });
  list.insert(place, entry);
}

[[noreturn]] void Refuse(const RegisteredThread& entry, const char* why) {
  throw std::logic_error("thread " + std::string(entry.logName) + ": " + why);
}

}  // namespace

void ThreadRegistry::Add(const RegisteredThread& entry) {
  const bool startsAtConnect = entry.connectStart.body != nullptr;
  for (const RegisteredThread& known : inStopOrder_) {
    if (known.thread == entry.thread) Refuse(entry, "registered twice");
    if (known.stopRank == entry.stopRank) Refuse(entry, "stop rank taken");
  }
  for (const RegisteredThread& known : inStartOrder_) {
    if (startsAtConnect && known.connectStart.rank == entry.connectStart.rank) {
      Refuse(entry, "connect start rank taken");
    }
  }
  InsertByRank(inStopOrder_, entry, [](const RegisteredThread& e) { return e.stopRank; });
  if (startsAtConnect) {
    InsertByRank(inStartOrder_, entry,
                 [](const RegisteredThread& e) { return e.connectStart.rank; });
  }
}

void ThreadRegistry::Register(platform::WorkerThread& thread, std::string_view logName,
                              int stopRank) {
  Add(RegisteredThread{
      .thread = &thread, .logName = logName, .stopRank = stopRank, .connectStart = {}});
}

void ThreadRegistry::Register(platform::WorkerThread& thread, std::string_view logName,
                              int stopRank, ConnectStart start) {
  const RegisteredThread entry{
      .thread = &thread, .logName = logName, .stopRank = stopRank, .connectStart = start};
  if (start.body == nullptr) Refuse(entry, "no body for the connect start");
  if (start.name == nullptr) Refuse(entry, "no system name for the connect start");
  Add(entry);
}

}  // namespace tiravo
