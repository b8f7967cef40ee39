#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "log_file.h"
#include "temp_dir.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace {

struct Library {
  Library() : handle(dlopen(TIRAVO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
  template <class F>
  F* Get(const char* name) {
    return reinterpret_cast<F*>(dlsym(handle, name));
  }
  void* handle;
};

bool IsLoaded() {
  void* handle = dlopen(TIRAVO_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Leaks across the cycles show up in the LeakSanitizer report of the
// sanitized build; here each cycle also proves the library really goes.
TEST(LoadUnloadThreads, HundredCyclesWithALogFileOpen) {
  tiravo::test::TempDir dir;
  for (int cycle = 0; cycle < 100; ++cycle) {
    {
      Library library;
      ASSERT_NE(library.handle, nullptr) << dlerror();
      auto log = library.Get<int(const char*)>("tr_Log");
      auto open = library.Get<int(int, const char*)>("tr_SetLogger");
      ASSERT_NE(log, nullptr);
      ASSERT_NE(open, nullptr);
      const std::string path = dir.File("cycle.log");
      ASSERT_EQ(open(31, path.c_str()), RC_SUCCESS);
      ASSERT_EQ(log("cycle"), RC_SUCCESS);
    }
    ASSERT_FALSE(IsLoaded()) << "cycle " << cycle << ": dlclose left the library loaded";
  }
}

size_t ThreadCount() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

// Unloading a connected library disconnects it: the server gets its stop
// commands, and every thread of the library has ended, none was killed.
TEST(LoadUnloadThreads, UnloadWhileConnectedDisconnectsCleanly) {
  using namespace std::chrono_literals;
  const int libraryPort = tiravo::test::FreeUdpPort();
  tiravo::sim::SimulatorConfig config;
  config.reply = tiravo::sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(libraryPort)};
  tiravo::sim::Simulator simulator(config);
  simulator.start();
  const size_t threadsBefore = ThreadCount();
  {
    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    auto connect = library.Get<int(const char*, int, const char*, int)>("tr_Connect");
    auto timeout = library.Get<void(int)>("tr_SetConnectionTimeout");
    ASSERT_NE(connect, nullptr);
    timeout(5);
    ASSERT_EQ(connect("127.0.0.1", simulator.listenPort(), "127.0.0.1", libraryPort), RC_SUCCESS);
    ASSERT_TRUE(simulator.waitForCommand("ET_FIX", 2s)) << "the streams started";
    simulator.clearReceived();
  }
  EXPECT_FALSE(IsLoaded());
  EXPECT_EQ(ThreadCount(), threadsBefore);
  EXPECT_TRUE(simulator.waitForCommand("ET_EST", 2s)) << "unloading stopped the streams";
}

// The lines about ending threads by force belong to the unload alone: a
// disconnect ends its threads without them.
TEST(LoadUnloadThreads, ThreadTerminationLinesOnlyAtUnload) {
  using namespace std::chrono_literals;
  tiravo::test::TempDir dir;
  const std::string connectionLog = dir.File("connection.log");
  const std::string unloadLog = dir.File("unload.log");
  const int libraryPort = tiravo::test::FreeUdpPort();
  tiravo::sim::SimulatorConfig config;
  config.reply = tiravo::sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(libraryPort)};
  tiravo::sim::Simulator simulator(config);
  simulator.start();
  {
    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    auto open = library.Get<int(int, const char*)>("tr_SetLogger");
    auto log = library.Get<int(const char*)>("tr_Log");
    auto connect = library.Get<int(const char*, int, const char*, int)>("tr_Connect");
    auto disconnect = library.Get<int()>("tr_Disconnect");
    auto timeout = library.Get<void(int)>("tr_SetConnectionTimeout");
    ASSERT_EQ(open(31, connectionLog.c_str()), RC_SUCCESS);
    log("ENABLE API DEBUGGING: DEBUG_THREAD");
    timeout(5);
    ASSERT_EQ(connect("127.0.0.1", simulator.listenPort(), "127.0.0.1", libraryPort), RC_SUCCESS);
    disconnect();  // also closes the log file
    ASSERT_EQ(open(31, unloadLog.c_str()), RC_SUCCESS);
    ASSERT_EQ(connect("127.0.0.1", simulator.listenPort(), "127.0.0.1", libraryPort), RC_SUCCESS);
    disconnect();
    ASSERT_EQ(open(31, unloadLog.c_str()), RC_SUCCESS);
  }
  ASSERT_TRUE(tiravo::test::LogContains(connectionLog, "DEBUG_THREAD: End DataCollectorThread"));
  for (const std::string& line : tiravo::test::ReadLogTexts(connectionLog)) {
    EXPECT_EQ(line.find("TerminateThreads"), std::string::npos) << line;
    EXPECT_EQ(line.find(" terminated: "), std::string::npos) << line;
  }
  EXPECT_TRUE(tiravo::test::LogContains(unloadLog, "Start TerminateThreads Function"));
}

// Loading the library asks no display server anything: one that accepts
// the connection and never answers must not hold up a program that only
// loads the library.
TEST(LoadUnloadThreads, LoadingTalksToNoDisplayServer) {
  constexpr int kDisplayNumber = 347;
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(kDisplayNumber);
  // An abstract socket: the first place Xlib looks for a local display.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const char* previous = std::getenv("DISPLAY");
  const std::string saved = previous ? previous : "";
  setenv("DISPLAY", (":" + std::to_string(kDisplayNumber)).c_str(), 1);
  auto loaded = std::async(std::launch::async, [] {
    Library library;
    return library.handle != nullptr;
  });
  const bool inTime = loaded.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Unblocks a load that waits for the display server, so the test ends.
  shutdown(listener, SHUT_RDWR);
  close(listener);
  EXPECT_TRUE(inTime) << "loading waited for the display server";
  EXPECT_TRUE(loaded.get());
  if (previous) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

TEST(LoadUnloadThreads, FreshLoadStartsClosed) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto log = library.Get<int(const char*)>("tr_Log");
  EXPECT_EQ(log("x"), RC_LOG_NOT_OPENED);
}

}  // namespace
