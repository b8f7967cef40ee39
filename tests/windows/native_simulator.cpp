/*
 * Runs the simulator as a Linux process launched from a Wine program and talks to it over loopback
 * UDP. Start picks two free ports, launches the program under timeout with both addresses and the
 * shared folder on its command line, then pings the first port while it listens on the second. The
 * launch keeps no process handle, so Stop can only ask for the end by a datagram to the first
 * port. Functions that open a socket start WinSock first.
 */
#include "native_simulator.h"

// The Windows headers in the order they need.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "eventually.h"

namespace tiravo::test {
namespace {

// How long a simulator may live at most, whatever happens to the test.
constexpr const char* kSimulatorLifetimeSeconds = "150";

struct WinSockStarted {
  WinSockStarted() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
};

// The function-local static runs WSAStartup on the first call only, so this may stand before every
// use of a socket.
void StartWinSock() { static WinSockStarted started; }

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port and address go in network byte order: port 4660 (0x1234) is stored as the bytes 12 34.
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

std::string SimulatorProgram() {
  const char* program = std::getenv("TIRAVO_SIM_PROGRAM");
  // A variable that is set but empty counts as unset and falls back to the path compiled in.
  return program != nullptr && program[0] != '\0' ? program : TIRAVO_NATIVE_SIM;
}

// Starts a Linux program through Wine. Arguments must not hold blanks.
bool StartLinuxProgram(const std::vector<std::string>& argv) {
  std::string commandLine;
  for (const std::string& argument : argv) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += argument;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // With no application name given, Windows takes the program from the first word of the command
  // line, so argv[0] must be its path.
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  // Closing the handles does not end the process. True means only that the launch worked, not that
  // the simulator is ready.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

int FreeUdpPort() {
  StartWinSock();
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  // Port 0 lets the system choose; getsockname then overwrites the address with the port it chose.
  sockaddr_in address = Loopback(0);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(s);
  return ntohs(address.sin_port);
}

std::string SendDatagram(int port, const std::string& bytes, int replyTimeoutMs) {
  StartWinSock();
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to = Loopback(port);
  sendto(s, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&to),
         sizeof to);
  std::string reply;
  if (replyTimeoutMs > 0) {
    DWORD timeout = static_cast<DWORD>(replyTimeoutMs);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    char buffer[512];
    // A timeout gives a negative result, and so does a datagram longer than the buffer; in both
    // cases the reply stays empty.
    const int received = recv(s, buffer, sizeof buffer, 0);
    if (received > 0) reply.assign(buffer, static_cast<std::size_t>(received));
  }
  closesocket(s);
  return reply;
}

std::string WindowsPathOf(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  // For example "/tmp/a" becomes "Z:\tmp\a".
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

SharedTempDir::SharedTempDir() {
  static std::atomic<int> counter{0};
  // The process id separates programs and the counter separates folders within one: process 40
  // makes ...-40-0, then ...-40-1.
  linuxPath_ =
      "/tmp/tiravo-wine-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  CreateDirectoryA(windowsPath().c_str(), nullptr);
}

SharedTempDir::~SharedTempDir() {
  // The folder and everything in it, so that no run leaves files behind.
  std::string from = windowsPath();
  // c_str() supplies the second zero.
  from.push_back('\0');  // the list of paths ends with two zeros
  SHFILEOPSTRUCTA remove{};
  remove.wFunc = FO_DELETE;
  remove.pFrom = from.c_str();
  // Without this flag a confirmation or error dialog could block an unattended run.
  remove.fFlags = FOF_NO_UI;
  SHFileOperationA(&remove);
}

::testing::AssertionResult SimulatorProcess::Start(const std::vector<std::string>& arguments) {
  port_ = FreeUdpPort();
  libraryPort_ = FreeUdpPort();
  const std::string listen = "127.0.0.1:" + std::to_string(port_);
  const std::string reply = "127.0.0.1:" + std::to_string(libraryPort_);
  std::vector<std::string> argv = {WindowsPathOf("/usr/bin/timeout"),
                                   kSimulatorLifetimeSeconds,
                                   SimulatorProgram(),
                                   "--listen",
                                   listen,
                                   "--reply",
                                   reply,
                                   "--data-dir",
                                   dataDir_.linuxPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  if (!StartLinuxProgram(argv)) {
    return ::testing::AssertionFailure() << "cannot start " << SimulatorProgram();
  }
  // Set before the wait, so that Stop still sends the quit command when a check below fails.
  started_ = true;
  // Ready when it answers a ping, which it sends to the library's port.
  StartWinSock();
  SOCKET listener = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local = Loopback(libraryPort_);
  // Bound before the first ping, because an answer to a port that nobody holds would be lost.
  if (bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    closesocket(listener);
    return ::testing::AssertionFailure() << "port " << libraryPort_ << " is taken";
  }
  DWORD timeout = 100;
  setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
             sizeof timeout);
  // The ping is repeated because one sent before the simulator listens goes nowhere. The 100 ms
  // receive timeout already paces the attempts, so no pause is added between them.
  const bool answered = Eventually(
      [&] {
        SendDatagram(port_, "ET_PNG\n");
        char buffer[64];
        return recv(listener, buffer, sizeof buffer, 0) > 0;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(0));
  // The library needs this port for its own connection, so it has to be let go before Start
  // returns.
  closesocket(listener);
  if (!answered) {
    return ::testing::AssertionFailure() << "the simulator does not answer on port " << port_;
  }
  return ::testing::AssertionSuccess();
}

void SimulatorProcess::Stop() {
  // The flag makes a second call do nothing, as when the destructor follows a test's TearDown.
  if (started_) SendDatagram(port_, "ET_QUT\n");
  started_ = false;
}

}  // namespace tiravo::test
