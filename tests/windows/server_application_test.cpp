// Finding and starting a server application on this computer, against the
// Wine prefix of the run: the Program Files folder, the processes running
// there, the Varnel server's registry values and the USB port check DLL.
// The Windows headers in the order they need.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "TiravoAPI.h"
#include "eventually.h"
#include "native_simulator.h"
#include "text_files.h"

namespace tiravo::test {
namespace {

using std::chrono::seconds;

// The Program Files folder of a 32-bit Wine prefix.
constexpr const char* kProgramFiles = "C:\\Program Files";
constexpr const wchar_t* kVarnelKey = L"Software\\Varnel-Server";

std::string FakeServerProgram() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string folder(self);
  folder.resize(folder.find_last_of('\\'));
  return folder + "\\tiravo_fake_server.exe";
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Touch(const std::string& path) { std::ofstream(path.c_str()) << "stop\n"; }

// A server program placed at <folder>\<name>, stopped and removed again at
// the end of the test.
class PlacedServer {
 public:
  PlacedServer(const std::string& folder, const std::string& name)
      : folder_(folder), program_(folder + "\\" + name) {
    SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    copied_ = CopyFileA(FakeServerProgram().c_str(), program_.c_str(), FALSE) != FALSE;
  }
  ~PlacedServer() {
    Touch(folder_ + "\\stop");
    // The program ends within 100 ms of the stop file; then it can go.
    Eventually([&] { return DeleteFileA(program_.c_str()) != FALSE; }, seconds(5),
               std::chrono::milliseconds(50));
    DeleteFileA((folder_ + "\\stop").c_str());
    DeleteFileA(startedFile().c_str());
  }
  PlacedServer(const PlacedServer&) = delete;
  PlacedServer& operator=(const PlacedServer&) = delete;

  bool copied() const { return copied_; }
  std::string startedFile() const { return folder_ + "\\started.txt"; }
  // The command line and the working folder the program was started with.
  std::string WaitUntilStarted() const {
    if (!Eventually([&] { return ReadTextFile(startedFile()).find('\n') != std::string::npos; },
                    seconds(10), std::chrono::milliseconds(20))) {
      return {};
    }
    return ReadTextFile(startedFile());
  }

 private:
  std::string folder_;
  std::string program_;
  bool copied_ = false;
};

int ConnectToNobody() {
  tr_SetConnectionTimeout(1);
  const int result = tr_Connect("127.0.0.1", FreeUdpPort(), "127.0.0.1", FreeUdpPort());
  tr_Disconnect();
  return result;
}

TEST(WindowsApplication, ConnectFailureTellsInstalledFromRunningServers) {
  EXPECT_EQ(ConnectToNobody(), RC_NO_SERVER_INSTALLED);
  {
    PlacedServer server(std::string(kProgramFiles) + "\\Korvald\\Tiravo", "Tiravo.exe");
    ASSERT_TRUE(server.copied());
    EXPECT_EQ(ConnectToNobody(), RC_SERVER_NOT_STARTED);

    ASSERT_EQ(tr_Start(0), RC_SUCCESS);
    const std::string started = server.WaitUntilStarted();
    ASSERT_FALSE(started.empty()) << "Tiravo.exe was not started";
    // It runs in its own folder.
    EXPECT_NE(started.find("\\Korvald\\Tiravo\n"), std::string::npos) << started;
    EXPECT_EQ(ConnectToNobody(), RC_SERVER_NOT_RESPONDING);
  }
  RemoveDirectoryA((std::string(kProgramFiles) + "\\Korvald\\Tiravo").c_str());
  RemoveDirectoryA((std::string(kProgramFiles) + "\\Korvald").c_str());
}

void SetRegistryText(HKEY key, const wchar_t* name, const std::string& value) {
  const std::wstring wide(value.begin(), value.end());
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                 static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

TEST(WindowsApplication, StartsTheVarnelServerWhereTheRegistrySaysAfterTheUsbCheck) {
  SharedTempDir temp;
  const std::string serverFolder = temp.windowsPath() + "\\Srv";
  PlacedServer registered(serverFolder, "Varnel-Server.exe");
  // tr_Start needs an installed server in the program folder as well.
  PlacedServer installed(std::string(kProgramFiles) + "\\Brightmere\\Lumora", "Varnel-Server.exe");
  ASSERT_TRUE(registered.copied() && installed.copied());

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kVarnelKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  SetRegistryText(key, L"Varnel-Server-Path", serverFolder + "\\Varnel-Server.exe");
  SetRegistryText(key, L"Varnel-Device", "Lumora 2");
  RegCloseKey(key);

  SetEnvironmentVariableA("TIRAVO_TEST_USB_ANSWER", "1");
  EXPECT_EQ(tr_Start(1), RC_PORT_CHECK_ANSWER_1);
  SetEnvironmentVariableA("TIRAVO_TEST_USB_ANSWER", "7");
  EXPECT_EQ(tr_Start(1), RC_PORT_CHECK_FAILED);
  EXPECT_FALSE(Exists(registered.startedFile()));

  SetEnvironmentVariableA("TIRAVO_TEST_USB_ANSWER", "0");
  EXPECT_EQ(tr_Start(1), RC_SUCCESS);
  const std::string started = registered.WaitUntilStarted();
  EXPECT_NE(started.find("Varnel-Server.exe\" 127.0.0.1 25780 127.0.0.1 25781\n"),
            std::string::npos)
      << started;
  EXPECT_NE(started.find("\\Srv\n"), std::string::npos) << started;
  EXPECT_FALSE(Exists(installed.startedFile()));
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kVarnelKey);
}

}  // namespace
}  // namespace tiravo::test
