// The thread registry: the library's threads in the order in which they are
// ended (the unload logs each end in that order) and the order in which a
// connect starts its threads, and the refusal of registrations whose order
// would be left to chance.
#include "state/thread_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tiravo {
namespace {

// Checks the two walks over registered threads, one by stop rank and one by connect start rank.
// The first tests compare the registry that Threads() returns with orders written out in full, so
// a thread added, removed or given another rank there needs the matching edit here. The later ones
// fill a registry of their own, first with valid ranks in mixed order, then with one clashing or
// incomplete entry. Body only gives those registrations a body that is not null.
void Body() {}

// Keeps the order of the list. The views own no characters, so the text behind logName must
// outlive the result.
std::vector<std::string_view> LogNames(const std::vector<RegisteredThread>& list) {
  std::vector<std::string_view> names;
  for (const RegisteredThread& entry : list) names.push_back(entry.logName);
  return names;
}

TEST(LibraryThreads, EveryThreadEndsInTheUnloadOrder) {
  const std::vector<std::string_view> expected = {
      "IntervalConnectionChecker",
      "DataCollector",
      "LocalRecordingWriter",
      "LslOutlet",
      "AccuracyMonitor",
      "CalibrationCallback",
      "ValidationCallback",
      "TrackingMonitor",
      "SceneVideoDrawing",
      "SampleCallback",
      "EventCallback",
      "EyeImageCallback",
      "EyeImageDrawing",
      "SceneVideoCallback",
      "TrackingMonitorCallback",
      "TrackingMonitorDrawing",
      "KeyLogger",
      "hTh_ValidationVisualizationThread",
      "ValidationReplyWatch",
      "hTh_CalibrationVisualizationThread",
      "InitialConnectionChecker",
      "EyeImageMonitor",
      "SceneVideoMonitor",
      "ConnectionStateCallback",
      "StreamWatch",
  };
  // Vector equality compares length as well as order, so a thread missing from the list or one too
  // many fails here too.
  EXPECT_EQ(LogNames(Threads().InStopOrder()), expected);
}

TEST(LibraryThreads, AConnectStartsItsThreadsInOrder) {
  const std::vector<std::string_view> expected = {
      "ConnectionStateCallback",
      "KeyLogger",
      "IntervalConnectionChecker",
      "TrackingMonitorDrawing",
      "TrackingMonitorCallback",
      "EventCallback",
      "SampleCallback",
      "CalibrationCallback",
      "ValidationCallback",
      "EyeImageDrawing",
      "EyeImageCallback",
      "SceneVideoDrawing",
      "SceneVideoCallback",
      "StreamWatch",
  };
  // Compares connectStart.name, which is registered separately from logName and may differ from
  // it.
  std::vector<std::string_view> systemNames;
  for (const RegisteredThread& entry : Threads().InConnectStartOrder()) {
    systemNames.push_back(entry.connectStart.name);
  }
  EXPECT_EQ(systemNames, expected);
}

TEST(ThreadRegistry, WalksByRankWhateverTheRegistrationOrder) {
  platform::WorkerThread a, b, c, d;
  ThreadRegistry registry;
  // Stop ranks 30, 10, 20 and 25 sort to B, C, D, A. Only A and C carry a connect start, with
  // ranks 10 and 5, so the second walk gives C, A and leaves out B and D.
  registry.Register(a, "A", 30, {.rank = 10, .name = "A", .body = Body});
  registry.Register(b, "B", 10);
  registry.Register(c, "C", 20, {.rank = 5, .name = "C", .body = Body});
  registry.Register(d, "D", 25);
  EXPECT_EQ(LogNames(registry.InStopOrder()), (std::vector<std::string_view>{"B", "C", "D", "A"}));
  EXPECT_EQ(LogNames(registry.InConnectStartOrder()), (std::vector<std::string_view>{"C", "A"}));
}

// Each case registers one more thread after "First" (stop rank 10, start
// rank 10) and is refused, leaving the registry as it was.
TEST(ThreadRegistry, RefusesARegistrationThatWouldMakeTheOrderAmbiguous) {
  // The callback gets both threads, so a case can register the first one again or bring in one the
  // registry has not seen.
  struct Case {
    const char* what;
    std::function<void(ThreadRegistry&, platform::WorkerThread& first,
                       platform::WorkerThread& other)>
        registerOther;
  };
  const Case cases[] = {
      {"the same thread twice", [](ThreadRegistry& r, platform::WorkerThread& first,
                                   platform::WorkerThread&) { r.Register(first, "Again", 20); }},
      {"a stop rank taken", [](ThreadRegistry& r, platform::WorkerThread&,
                               platform::WorkerThread& other) { r.Register(other, "Other", 10); }},
      {"a connect start rank taken",
       [](ThreadRegistry& r, platform::WorkerThread&, platform::WorkerThread& other) {
         // Stop rank 20 is free, so only start rank 10, held by "First", can cause the refusal.
         r.Register(other, "Other", 20, {.rank = 10, .name = "Other", .body = Body});
       }},
      {"a connect start without a body",
       [](ThreadRegistry& r, platform::WorkerThread&, platform::WorkerThread& other) {
         // Both ranks are free here, which leaves the null body as the only reason to refuse.
         r.Register(other, "Other", 20, {.rank = 20, .name = "Other", .body = nullptr});
       }},
      {"a connect start without a name",
       [](ThreadRegistry& r, platform::WorkerThread&, platform::WorkerThread& other) {
         r.Register(other, "Other", 20, {.rank = 20, .name = nullptr, .body = Body});
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    platform::WorkerThread first, other;
    // A fresh registry for each case keeps one refusal from influencing the next.
    ThreadRegistry registry;
    registry.Register(first, "First", 10, {.rank = 10, .name = "First", .body = Body});
    EXPECT_THROW(test.registerOther(registry, first, other), std::logic_error);
    // Both walks are checked after the throw, since an entry added to either before the refusal
    // would still show up there.
    EXPECT_EQ(LogNames(registry.InStopOrder()), (std::vector<std::string_view>{"First"}));
    EXPECT_EQ(registry.InConnectStartOrder().size(), 1u);
  }
}

}  // namespace
}  // namespace tiravo
