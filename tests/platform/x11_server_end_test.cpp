// The X server ending under a caller of the library, with a blocking
// calibration's target window and the eye image monitor shown: the library
// neither ends nor hangs the caller's process. The caller is a program of
// its own (x11_server_end_program.cpp) on a private Xvfb that this test
// starts and that the program ends once its windows are shown; the program
// must then end by itself, normally, with status 0, within a bound.
#ifdef TIRAVO_TEST_X11
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "eventually.h"
#include "program_run.h"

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

}  // namespace
}  // namespace tiravo
#endif  // TIRAVO_TEST_X11
