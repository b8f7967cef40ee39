#include "platform/program_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace tiravo::platform {
namespace {

std::vector<std::string> Arguments(const std::string& program, const std::string& parameters) {
  std::vector<std::string> arguments{program};
  size_t start = 0;
  while (start < parameters.size()) {
    const size_t blank = parameters.find(' ', start);
    const size_t end = blank == std::string::npos ? parameters.size() : blank;
    if (end > start) arguments.push_back(parameters.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

// The spawn set-up, released with the object.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0 or the error of the set-up.
  int Prepare(const std::string& directory) {
    if (int error = posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str()))
      return error;
    // Only standard input, output and error pass to the program, whatever
    // else the caller's process has open without close-on-exec.
    if (int error = posix_spawn_file_actions_addclosefrom_np(&actions_, 3)) return error;
    sigset_t signals;
    sigemptyset(&signals);
    if (int error = posix_spawnattr_setsigmask(&attributes_, &signals)) return error;
    sigfillset(&signals);
    if (int error = posix_spawnattr_setsigdefault(&attributes_, &signals)) return error;
    return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

bool ReadAll(int fd, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// Runs in the intermediate process, a copy of a possibly multi-threaded
// caller: everything it touches was prepared before the fork, it allocates
// nothing, and it only calls posix_spawn (a clone and exec that allocate
// nothing in glibc), write and _exit.
[[noreturn]] void SpawnAndExit(const char* program, const SpawnSetup& setup, char* const* argv,
                               int reportFd) {
  pid_t server = 0;
  int error = posix_spawn(&server, program, setup.actions(), setup.attributes(), argv, environ);
  ssize_t ignored = write(reportFd, &error, sizeof error);
  (void)ignored;
  _exit(0);
}

ProgramStartResult Failure(const char* step, int error) {
  return {false, std::string(step) + ": " + std::strerror(error)};
}

}  // namespace

ProgramStartResult StartProgram(const ProgramStartRequest& request) {
  try {
    // Absolute, because the program path is resolved after the change of folder.
    std::error_code pathError;
    const std::filesystem::path directory = std::filesystem::absolute(request.directory, pathError);
    if (pathError) return Failure("folder", pathError.value());
    const std::string program = (directory / request.file).string();

    std::vector<std::string> arguments = Arguments(program, request.parameters);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (int error = setup.Prepare(directory.string())) return Failure("spawn set-up", error);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return Failure("pipe", errno);
    const pid_t intermediate = fork();
    if (intermediate == 0) {
      close(report[0]);
      SpawnAndExit(program.c_str(), setup, argv.data(), report[1]);
    }
    const int forkError = errno;
    close(report[1]);
    int spawnError = 0;
    const bool reported = intermediate > 0 && ReadAll(report[0], &spawnError, sizeof spawnError);
    close(report[0]);
    if (intermediate < 0) return Failure("fork", forkError);
    // Reaps the intermediate; it has already written its report and exits.
    // ECHILD (the caller's process ignores SIGCHLD) means it was reaped for us.
    while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!reported) return {false, "start process ended without a report"};
    if (spawnError != 0) return Failure(program.c_str(), spawnError);
    return {true, {}};
  } catch (const std::exception& failure) {
    return {false, failure.what()};
  }
}

}  // namespace tiravo::platform
