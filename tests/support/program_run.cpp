#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace tiravo::test {
namespace {

// This process's environment with the run's entries added or replaced.
std::vector<std::string> Environment(const ProgramRun& run) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const auto& [name, value] : run.environment) {
      replaced = replaced || text.starts_with(name + "=");
    }
    if (!replaced) entries.push_back(text);
  }
  for (const auto& [name, value] : run.environment) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const ProgramRun& run) {
  ProgramResult result;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The child starts with no signal blocked and default handlers, whatever
  // the test process has.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argumentTexts{program};
  argumentTexts.insert(argumentTexts.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> environmentTexts = Environment(run);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, Pointers(argumentTexts).data(),
                  Pointers(environmentTexts).data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    result.output = "could not start " + program + ": " + std::strerror(spawned);
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + run.limit;
  bool interrupted = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    const bool interruptPending =
        !interrupted && (!run.interruptOnceOutputHas.empty() || run.interruptWhen);
    // While an interrupt waits for its condition, the condition is looked at
    // every 10 ms even when the program writes nothing.
    const long wait = interruptPending && run.interruptWhen ? std::min(left.count(), 10L)
                                                              : static_cast<long>(left.count());
    pollfd readable{pipeEnds[0], POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(wait)) > 0) {
      char buffer[4096];
      const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
      if (count <= 0) break;  // every writer closed: the program ended
      result.output.append(buffer, static_cast<std::size_t>(count));
    }
    if (interruptPending &&
        (run.interruptOnceOutputHas.empty() ||
         result.output.find(run.interruptOnceOutputHas) != std::string::npos) &&
        (!run.interruptWhen || run.interruptWhen())) {
      kill(pid, SIGINT);
      interrupted = true;
    }
  }
  close(pipeEnds[0]);
  // The output is closed; the exit follows at once, but is waited for with the
  // same limit.
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return result;
    }
    usleep(10'000);
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

}  // namespace tiravo::test
