// The X server ending under a caller of the library, with a blocking
// calibration's target window and the eye image monitor shown: the library
// neither ends nor hangs the caller's process. The caller is a program of
// its own (x11_server_end_program.cpp) on a private Xvfb that this test
// starts and that the program ends once its windows are shown; the program
// must then end by itself, normally, with status 0, within a bound. A
// window of the test's own process meets a connection whose other end went.
#ifdef TIRAVO_TEST_X11
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "eventually.h"
#include "frame_pattern.h"
#include "platform/window_system.h"
#include "program_run.h"
// Xlib last: its macros (None, Bool) clash with names above.
#include <X11/Xlib.h>

extern char** environ;

namespace tiravo {
namespace {

using namespace std::chrono_literals;

// An Xvfb of its own, on the display number it picks itself; stopped (and
// reaped) when the object goes, if it still runs.
class PrivateXServer {
 public:
  PrivateXServer() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    // Xvfb writes the display number to the descriptor it is given once it
    // is ready: the write end, kept open across the spawn.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* const arguments[] = {const_cast<char*>("Xvfb"),        const_cast<char*>("-displayfd"),
                               const_cast<char*>("3"),           const_cast<char*>("-screen"),
                               const_cast<char*>("0"),           const_cast<char*>("1920x1080x24"),
                               const_cast<char*>("-nolisten"),   const_cast<char*>("tcp"),
                               nullptr};
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, arguments, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (pid_ > 0) display_ = ReadDisplayNumber(ends[0]);
    close(ends[0]);
  }

  ~PrivateXServer() {
    if (pid_ <= 0) return;
    if (!Reaped(0ms)) {
      kill(pid_, SIGCONT);  // a test may have stopped it
      kill(pid_, SIGTERM);
      if (!Reaped(10s)) {
        kill(pid_, SIGKILL);
        Reaped(10s);
      }
    }
  }

  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  pid_t pid() const { return pid_; }
  // ":N" once the server is ready; nothing when it did not start.
  const std::optional<std::string>& display() const { return display_; }

  // Whether the server has ended within `limit` (and is reaped).
  bool Reaped(std::chrono::milliseconds limit) {
    if (reaped_) return true;
    reaped_ = test::Eventually(
        [&] {
          int status = 0;
          return waitpid(pid_, &status, WNOHANG) == pid_;
        },
        limit, 10ms);
    return reaped_;
  }

 private:
  static std::optional<std::string> ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd readable{fd, POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      char c = 0;
      if (read(fd, &c, 1) != 1) break;
      if (c == '\n') return number.empty() ? std::nullopt : std::optional(":" + number);
      number += c;
    }
    return std::nullopt;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  std::optional<std::string> display_;
};

TEST(X11ServerEnd, TheCallerGoesOnWhenTheXServerEndsDuringACalibrationWithAMonitorOpen) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "Xvfb is missing (scripts/bootstrap installs it)";
  }
  PrivateXServer server;
  ASSERT_TRUE(server.display().has_value()) << "Xvfb did not start";

  test::ProgramRun run({});
  run.environment = {{"DISPLAY", *server.display()},
                     {"TIRAVO_TEST_X_SERVER_PID", std::to_string(server.pid())},
                     {"TIRAVO_DISPLAY", "x11"}};
  run.limit = 120s;
  const test::ProgramResult result = test::RunProgram(TIRAVO_SERVER_END_PROGRAM, run);

  EXPECT_FALSE(result.timedOut) << "the program hung:\n" << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("windows shown"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("tr_Calibrate returned " + std::to_string(RC_SUCCESS)),
            std::string::npos)
      << "as after a close:\n"
      << result.output;
  EXPECT_NE(result.output.find("monitor closed"), std::string::npos) << result.output;
  EXPECT_TRUE(server.Reaped(10s)) << "the program ended the server";
}

// DISPLAY names another server while the object lives.
class DisplayNamed {
 public:
  explicit DisplayNamed(const std::string& name) {
    if (const char* current = std::getenv("DISPLAY")) previous_ = current;
    setenv("DISPLAY", name.c_str(), 1);
  }
  ~DisplayNamed() {
    if (previous_) {
      setenv("DISPLAY", previous_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  DisplayNamed(const DisplayNamed&) = delete;
  DisplayNamed& operator=(const DisplayNamed&) = delete;

 private:
  std::optional<std::string> previous_;
};

// The sockets this process has open.
std::set<int> OpenSockets() {
  std::set<int> sockets;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode)) sockets.insert(fd);
  }
  return sockets;
}

// The server's end of a window's connection goes between the moment the
// library finds the socket writable and its write, as when the server ends
// at that moment: the write fails with EPIPE. That must fail quietly (no
// SIGPIPE, whose default ends this process) and the window then reads as
// closed. With the server stopped, so that it cannot answer the end,
// shutting the connection down for writing on this side makes that moment
// every time.
TEST(X11ServerEnd, AWriteToAConnectionWhoseOtherEndWentLeavesTheProcessRunningAndTheWindowClosed) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "Xvfb is missing (scripts/bootstrap installs it)";
  }
  PrivateXServer server;
  ASSERT_TRUE(server.display().has_value()) << "Xvfb did not start";
  const DisplayNamed named(*server.display());
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  // A client of the test's own until the window is open: the server
  // answers, and no other client's close resets it meanwhile.
  Display* watcher = nullptr;
  ASSERT_TRUE(test::Eventually([&] { return (watcher = XOpenDisplay(nullptr)) != nullptr; }, 20s,
                               10ms));
  const std::set<int> before = OpenSockets();
  std::optional<std::unique_ptr<platform::Window>> window = platform::OpenX11Window(
      {platform::WindowKind::kTarget, {kWidth, kHeight, 0, 0}, "Calibration Window"});
  XCloseDisplay(watcher);
  ASSERT_TRUE(window.has_value() && *window != nullptr);
  std::vector<int> opened;
  for (int fd : OpenSockets()) {
    if (!before.contains(fd)) opened.push_back(fd);
  }
  ASSERT_EQ(opened.size(), 1U) << "the window's connection is its only new socket";

  ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
  ASSERT_EQ(shutdown(opened.front(), SHUT_WR), 0);
  const test::FramePattern frame(kWidth, kHeight, 1, kWidth * 4);
  EXPECT_TRUE((*window)->Present(frame.View()));
  EXPECT_TRUE((*window)->Pump(0)) << "a window whose connection ended reads as closed";
  window->reset();
}

}  // namespace
}  // namespace tiravo
#endif  // TIRAVO_TEST_X11
