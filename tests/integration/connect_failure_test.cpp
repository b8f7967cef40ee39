// tr_Connect without a server: the diagnosis of why nobody answered.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "TiravoAPI.h"
#include "temp_dir.h"
#include "udp_peer.h"

// Each test sets up a temporary program folder, connects to a port where nobody answers and checks
// which code tr_Connect returns. ProgramFolder points TIRAVO_PROGRAM_FILES at that folder and can
// put a program there and run it; ConnectToNobody then makes the call. The folder must be created
// before the call and outlive it, since its destructor kills the program and clears the variable.
extern char** environ;

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A program folder of this computer with what a test installs and runs.
class ProgramFolder {
 public:
  ProgramFolder() { setenv("TIRAVO_PROGRAM_FILES", dir_.path().c_str(), 1); }
  ~ProgramFolder() {
    // pid_ is -1 until Run, and kill(-1, SIGKILL) would hit every process this user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      // Reaps the killed child, which would otherwise stay as a zombie.
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("TIRAVO_PROGRAM_FILES");
  }
  fs::path Install() {
    fs::path folder = dir_.path() / "Korvald" / "Tiravo";
    fs::create_directories(folder);
    // A copy of sleep gives a real process with this path that never answers on the network.
    fs::copy_file("/bin/sleep", folder / "Tiravo.exe");
    return folder / "Tiravo.exe";
  }
  void Run(const fs::path& program) {
    std::string path = program.string();
    char* argv[] = {path.data(), const_cast<char*>("30"), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ), 0);
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
};

int ConnectToNobody(const char* serverAddress) {
  tr_SetConnectionTimeout(1);
  // A bound peer that never answers keeps the port from reporting errors.
  UdpPeer silent(serverAddress);
  return tr_Connect(serverAddress, silent.port(), "127.0.0.1", FreeUdpPort());
}

TEST(ConnectFailure, RemoteAddressGives100AfterTheTimeout) {
  ProgramFolder folder;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ConnectToNobody("127.0.0.2"), RC_COULD_NOT_CONNECT);
  auto elapsed = std::chrono::steady_clock::now() - start;
  // Leaves 100 ms of slack below the one-second timeout.
  EXPECT_GE(elapsed, 900ms);
  EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
}

TEST(ConnectFailure, LocalAddressWithNothingInstalledGives201) {
  ProgramFolder folder;
  EXPECT_EQ(ConnectToNobody("127.0.0.1"), RC_NO_SERVER_INSTALLED);
}

TEST(ConnectFailure, LocalAddressWithServerInstalledGives104) {
  ProgramFolder folder;
  folder.Install();
  EXPECT_EQ(ConnectToNobody("127.0.0.1"), RC_SERVER_NOT_STARTED);
}

TEST(ConnectFailure, LocalAddressWithServerRunningGives105) {
  ProgramFolder folder;
  folder.Run(folder.Install());
  EXPECT_EQ(ConnectToNobody("127.0.0.1"), RC_SERVER_NOT_RESPONDING);
}

}  // namespace
}  // namespace tiravo::test
