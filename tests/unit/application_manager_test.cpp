/*
 * Checks how server programs are found, recognised as running and started, using real files and
 * real child processes. Environment variables point the library at temporary program and registry
 * folders and at a test plugin for the USB port check, so they must be set before the call under
 * test. The first tests use an ApplicationManager of their own, whose lists change when
 * RefreshApplications is called. The later ones go through tr_Start, where a shell script in the
 * place of a server records its folder and arguments, and the test waits for that record.
 */
#include "server/application_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "log/api_logger.h"
#include "log_file.h"
#include "platform/host_addresses.h"
#include "platform/registry.h"
#include "state/library_state.h"
#include "temp_dir.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the child the
// test's own environment.
extern char** environ;

// Set by tests/unit/plugins; without it the tests that start servers skip.
#ifndef TIRAVO_TEST_USB_CHECK_PLUGIN
#define TIRAVO_TEST_USB_CHECK_PLUGIN ""
#define TIRAVO_TEST_USB_CHECK_PLUGIN_WITHOUT_FUNCTION ""
#endif

namespace tiravo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets an environment variable for one scope and puts the earlier state back at its end. Objects
// for the same name may be nested, since they end in reverse order. The name is kept as a pointer,
// so it has to outlive the object, as the string literals used here do.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    // Copied at once, because the text that getenv returns may be gone after setenv.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    // A variable that did not exist is removed again, not left behind with an empty value, which a
    // reader could take for a setting.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly over a newer value.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Opens the library's log with every level and the start-server category on.
class ScopedStartServerLog {
 public:
  explicit ScopedStartServerLog(std::string path) : path_(std::move(path)) {
    Logger().Open(31, path_.c_str());
    Logger().categories().startServer = 1;
  }
  ~ScopedStartServerLog() {
    // The logger is shared by the whole library, so a switch left on would add lines to the logs
    // of later tests.
    Logger().categories().startServer = 0;
    Logger().Close();
  }
  // Called while the logger still has the file open, so the end line is not among the texts.
  std::vector<std::string> Texts() const { return test::ReadLogTexts(path_); }

 private:
  std::string path_;
};

void WriteFile(const fs::path& path, const std::string& content, bool executable = false) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes the file at the end of this statement. Linux refuses to run a
  // program that is still open for writing.
  std::ofstream(path) << content;
  if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A program folder and a registry root of the test's own.
class ApplicationManagerTest : public ::testing::Test {
 protected:
  // The defaults give an empty file without execute permission, which is enough to count as
  // installed but not to be started.
  void Install(const std::string& relativePath, const std::string& content = "",
               bool executable = false) {
    WriteFile(programs.path() / relativePath, content, executable);
  }
  // Stands for the key Software\Varnel-Server: a key is a path below the registry root, and its
  // values are lines of name=value in the .ini file. No section header is needed.
  void WriteVarnelRegistry(const std::string& lines) {
    WriteFile(registry.path() / "Software" / "Varnel-Server.ini", lines);
  }

  // The folders come before the variables that take their paths, and the manager comes last, so it
  // is built with both variables in place.
  test::TempDir programs;
  test::TempDir registry;
  test::TempDir work;
  ScopedEnvironment programFolder{"TIRAVO_PROGRAM_FILES", programs.path().string()};
  ScopedEnvironment registryRoot{"TIRAVO_REGISTRY_ROOT", registry.path().string()};
  ApplicationManager manager;
};

TEST_F(ApplicationManagerTest, InstalledListFollowsFolderOrderThenFileOrder) {
  // The lists are filled by a refresh; files added or removed later stay unnoticed until the next
  // one.
  manager.RefreshApplications();
  EXPECT_FALSE(manager.IsServerApplicationInstalled());

  // Created in the reverse of the expected order, so that a list in order of creation would fail.
  // Other.exe sits in an install folder but is not a server's name.
  Install("Brightmere/Lumora/Tiravo.exe");
  Install("Korvald/Tiravo OEM/TiravoNX-Server.exe");
  Install("Korvald/Tiravo/Varnel-Server.exe");
  Install("Korvald/Tiravo/Tiravo.exe");
  Install("Korvald/TiravoNOX/Other.exe");
  Install("Korvald/Tiravo.exe");  // not an install folder
  fs::create_directories(programs.path() / "Korvald/TiravoOEM/Tiravo.exe");  // a folder
  manager.RefreshApplications();
  EXPECT_TRUE(manager.IsServerApplicationInstalled());
  const std::vector<InstalledApplication> expected = {
      {"Tiravo.exe", "Korvald/Tiravo/"},
      {"Varnel-Server.exe", "Korvald/Tiravo/"},
      {"TiravoNX-Server.exe", "Korvald/Tiravo OEM/"},
      {"Tiravo.exe", "Brightmere/Lumora/"}};
  EXPECT_EQ(manager.InstalledApplications(), expected);

  // A refresh has to replace the old list, not add to it.
  fs::remove_all(programs.path() / "Korvald");
  fs::remove_all(programs.path() / "Brightmere");
  manager.RefreshApplications();
  EXPECT_FALSE(manager.IsServerApplicationInstalled());
}

// A child process of the test, killed and reaped at scope end.
class SpawnedProcess {
 public:
  SpawnedProcess(const std::string& program, const char* argument) {
    // argv takes pointers to writable characters, so both texts are copied into strings of their
    // own.
    std::string path = program;
    std::string arg = argument;
    char* argv[] = {path.data(), arg.data(), nullptr};
    // posix_spawn reports failure through its return value and may leave the process id undefined;
    // -1 keeps Stop from sending a signal to some other process.
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~SpawnedProcess() { Stop(); }
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // May be called more than once. Resetting pid_ matters because the system can hand the number to
  // a new process once the child has been reaped, and the destructor calls Stop again.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Without this wait the killed child would stay in the process table as a zombie and could
    // still be counted as running. A wait broken off by a signal is repeated.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// One test for the whole table: processes of the cases, run in parallel,
// would count as running for each other.
TEST_F(ApplicationManagerTest, ProcessCountsWhileItRunsAndNotAfterItEnded) {
  manager.RefreshApplications();
  // A server that is already running on this computer would appear in the list beside the test's
  // own process.
  if (manager.IsServerApplicationRunning()) GTEST_SKIP() << "a server program runs already";

  // Names are compared whole and with their case, and Varnel~1.exe is reported under the long
  // name. Linux keeps 15 characters of a process name, here Varnel-Server.e, which the first and
  // the last case have in common, so that short form could not tell them apart.
  const struct {
    const char* processName;
    bool countsAsVarnelServer;
  } cases[] = {{"Varnel-Server.exe", true},
               {"Varnel~1.exe", true},
               {"varnel-server.exe", false},
               {"Varnel~2.exe", false},
               {"Varnel-Server.exe.old", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.processName);
    const fs::path program = work.path() / c.processName;
    // A copy of sleep under the wanted name gives a harmless process of that name, which ends by
    // itself after 30 seconds should the test die first.
    fs::copy_file("/bin/sleep", program);
    SpawnedProcess process(program.string(), "30");
    ASSERT_TRUE(process.started());

    manager.RefreshApplications();
    const std::vector<std::string> expected = c.countsAsVarnelServer
                                                  ? std::vector<std::string>{"Varnel-Server.exe"}
                                                  : std::vector<std::string>{};
    EXPECT_EQ(manager.RunningApplications(), expected);

    process.Stop();
    manager.RefreshApplications();
    EXPECT_FALSE(manager.IsServerApplicationRunning());
  }
}

// Takes the expected answer from the interface list, so the tests assume nothing about the network
// setup of the computer they run on.
bool HasAddress(const std::vector<platform::Ipv4Address>& addresses, const char* text) {
  return std::find(addresses.begin(), addresses.end(), platform::ParseIpv4(text)) !=
         addresses.end();
}

// Only compares addresses; nothing is sent anywhere.
TEST_F(ApplicationManagerTest, LocalAddressesAreThoseOfThisComputersInterfaces) {
  const std::vector<platform::Ipv4Address> locals = platform::LocalIpv4Addresses();
  ASSERT_FALSE(locals.empty()) << "the loopback interface has 127.0.0.1";
  EXPECT_TRUE(manager.IsLocalAddress("127.0.0.1"));
  EXPECT_EQ(manager.IsLocalAddress("127.0.0.2"), HasAddress(locals, "127.0.0.2"));
  EXPECT_EQ(manager.IsLocalAddress("192.0.2.1"), HasAddress(locals, "192.0.2.1"));
  EXPECT_FALSE(manager.IsLocalAddress("not an address"));
  EXPECT_FALSE(manager.IsLocalAddress(nullptr));
  for (platform::Ipv4Address local : locals) {
    EXPECT_TRUE(manager.IsLocalAddress(platform::FormatIpv4(local).c_str()));
  }
}

TEST_F(ApplicationManagerTest, LocalAddressWalkIsLogged) {
  const std::vector<platform::Ipv4Address> locals = platform::LocalIpv4Addresses();
  ASSERT_FALSE(locals.empty());
  const std::string first = platform::FormatIpv4(locals.front());
  ScopedStartServerLog log(work.File("api.log"));

  manager.IsLocalAddress("127.0.0.1");
  manager.IsLocalAddress("192.0.2.1");
  // Asked for the loopback address, the walk ends at the first local address: either the two are
  // equal, or the loopback address is accepted without being equal. The last line tells which of
  // the two happened.
  std::vector<std::string> expected = {
      "DEBUG_START_TIRAVO: local IP address: " + first,
      first == "127.0.0.1" ? "DEBUG_START_TIRAVO: Try to establish connection to Local IP"
                           : "DEBUG_START_TIRAVO: Try to establish connection to Localhost"};
  // An address of no interface makes the walk log each local address and nothing after them.
  if (!HasAddress(locals, "192.0.2.1")) {
    for (platform::Ipv4Address local : locals) {
      expected.push_back("DEBUG_START_TIRAVO: local IP address: " + platform::FormatIpv4(local));
    }
  }
  std::vector<std::string> texts = log.Texts();
  ASSERT_FALSE(texts.empty());
  texts.erase(texts.begin());  // the status line
  EXPECT_EQ(texts, expected);
}

TEST(ApplicationRegistryTest, IniFilesUnderTheRootAndNothingOutsideIt) {
  test::TempDir dir;
  // The root lies one level below the temporary folder, so that Outside.ini can exist beside it.
  ScopedEnvironment root("TIRAVO_REGISTRY_ROOT", (dir.path() / "root").string());
  // Comment lines and section headers are skipped, blanks and carriage returns around names and
  // values are dropped, and the first of two equal names wins. A value of exactly the maximum
  // length is still read.
  WriteFile(dir.path() / "root/Software/Varnel-Server.ini",
            "; written by the installer\r\n[Varnel]\r\n  Varnel-Device = Lumora LYN \r\n"
            "Varnel-Device=second\r\nLong=" +
                std::string(platform::kMaxRegistryValueBytes, 'a') +
                "\r\nTooLong=" + std::string(platform::kMaxRegistryValueBytes + 1, 'a') + "\n");
  WriteFile(dir.path() / "Outside.ini", "Varnel-Device=outside\n");

  using platform::ReadRegistryValue;
  EXPECT_EQ(ReadRegistryValue("Software\\Varnel-Server", "Varnel-Device"), "Lumora LYN");
  EXPECT_EQ(ReadRegistryValue("Software\\Varnel-Server", "Long")->size(),
            platform::kMaxRegistryValueBytes);
  // A value one byte too long counts as missing; it is not cut to fit.
  EXPECT_EQ(ReadRegistryValue("Software\\Varnel-Server", "TooLong"), std::nullopt);
  EXPECT_EQ(ReadRegistryValue("Software\\Varnel-Server", "Varnel-Server-Path"), std::nullopt);
  EXPECT_EQ(ReadRegistryValue("Software\\Missing", "Varnel-Device"), std::nullopt);
  // Outside.ini exists and has the value, so the paths with dots come back empty because they are
  // refused, not because there is nothing to find. Empty path parts are refused too, even where
  // dropping them would lead to the valid key.
  for (const char* escaping : {"..\\Outside", "Software\\..\\..\\Outside", "../Outside",
                               "\\Outside", "Software\\\\Varnel-Server"}) {
    EXPECT_EQ(ReadRegistryValue(escaping, "Varnel-Device"), std::nullopt) << escaping;
  }
}

// Under the TSan build: overlapping refreshes and reads must not race.
TEST_F(ApplicationManagerTest, ThreadsRefreshingTogetherKeepTheListsWhole) {
  Install("Korvald/Tiravo/Tiravo.exe");
  const std::vector<InstalledApplication> expected = {{"Tiravo.exe", "Korvald/Tiravo/"}};
  // Both threads run this on the same manager. The installed files do not change, so each read
  // must give the full list; a refresh that emptied the list before filling it again would show up
  // here.
  auto refreshAndRead = [&] {
    for (int round = 0; round < 20; ++round) {
      manager.RefreshApplications();
      EXPECT_EQ(manager.InstalledApplications(), expected);
      manager.IsServerApplicationRunning();
    }
  };
  std::thread other(refreshAndRead);
  refreshAndRead();
  other.join();
}

// A server stand-in: writes its working folder, its argument count and
// arguments, and whether the test's open descriptor (its number in
// TIRAVO_TEST_LEAK_CANDIDATE) reached it, into the
// file named by TIRAVO_TEST_START_RECORD (complete, or not at all).
constexpr const char* kRecordingServer = R"(#!/bin/sh
record="$TIRAVO_TEST_START_RECORD"
{
  pwd -P
  echo "$#"
  for argument in "$@"; do echo "$argument"; done
  if [ -e "/proc/$$/fd/$TIRAVO_TEST_LEAK_CANDIDATE" ]; then echo "inherited descriptor"; fi
} > "$record.part"
mv "$record.part" "$record"
)";

// The arguments expected when the registry gives the server's path and a device with Lumora in its
// name.
constexpr const char* kLumoraArguments[] = {"127.0.0.1", "25780", "127.0.0.1", "25781"};

// tr_Start through the library's own application manager, with the test
// plugin as the USB port check.
class ApplicationStartTest : public ApplicationManagerTest {
 protected:
  void SetUp() override {
    if (std::string_view(TIRAVO_TEST_USB_CHECK_PLUGIN).empty()) {
      GTEST_SKIP() << "the test plugins of tests/unit/plugins are not built";
    }
    // Open without close-on-exec, as a caller's descriptor may be, on a
    // free number (never over a descriptor the library holds).
    leakCandidate_ = open("/dev/null", O_RDONLY);
    ASSERT_GE(leakCandidate_, 0);
    // Held in an optional because the descriptor's number is not known before SetUp.
    leakCandidateNumber_.emplace("TIRAVO_TEST_LEAK_CANDIDATE", std::to_string(leakCandidate_));
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no descriptor was opened.
    if (leakCandidate_ >= 0) close(leakCandidate_);
  }

  // The record of a started stand-in, waiting at most `limit` for it.
  std::optional<std::vector<std::string>> StartRecord(std::chrono::milliseconds limit) const {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The script writes to another name and renames the finished file, so a record that exists is
    // complete.
    while (!fs::exists(recordPath)) {
      // Where nothing should start, the whole limit passes before this answer, which is why those
      // tests ask with a short one.
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(10ms);
    }
    std::vector<std::string> lines;
    std::ifstream in(recordPath);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static std::vector<std::string> Record(const fs::path& folder,
                                         std::vector<std::string> arguments) {
    // The script prints its folder with pwd -P, which resolves symbolic links, so the expected
    // path is resolved as well. The lines follow the script's order: folder, count, arguments. The
    // extra line for an inherited descriptor would therefore break the comparison.
    std::vector<std::string> lines = {fs::canonical(folder).string(),
                                      std::to_string(arguments.size())};
    lines.insert(lines.end(), arguments.begin(), arguments.end());
    return lines;
  }

  int leakCandidate_ = -1;
  std::optional<ScopedEnvironment> leakCandidateNumber_;
  // work belongs to the base class and is built before this member.
  const fs::path recordPath = work.path() / "started.txt";
  ScopedEnvironment record{"TIRAVO_TEST_START_RECORD", recordPath.string()};
  ScopedEnvironment plugin{"TIRAVO_USB_CHECK_LIBRARY", TIRAVO_TEST_USB_CHECK_PLUGIN};
  // The answer that lets the Varnel server start. Tests that need another one nest a second
  // ScopedEnvironment over it.
  ScopedEnvironment answer{"TIRAVO_TEST_USB_CHECK_ANSWER", "0"};
};

TEST_F(ApplicationStartTest, ConnectedStartsNothingAndReturnsSuccess) {
  // A server that could run is installed, so a missing record means that none was started, not
  // that none was found.
  Install("Korvald/Tiravo/Tiravo.exe", kRecordingServer, true);
  ScopedEnvironment busyPort("TIRAVO_TEST_USB_CHECK_ANSWER", "1");  // would give 212
  ScopedStartServerLog log(work.File("api.log"));
  // The connection state is shared by the whole library. End has to follow in the same test, or
  // later tests would find themselves connected and start nothing.
  State().connection.Begin();
  const int result0 = tr_Start(0);
  const int result1 = tr_Start(1);
  State().connection.End();
  EXPECT_EQ(result0, RC_SUCCESS);
  EXPECT_EQ(result1, RC_SUCCESS);
  EXPECT_EQ(StartRecord(300ms), std::nullopt);
  const std::vector<std::string> texts = log.Texts();
  EXPECT_TRUE(Contains(texts, "Start tr_Start Function"));
  EXPECT_TRUE(Contains(texts, "DEBUG_START_TIRAVO: Start tr_Start Function"));
  EXPECT_FALSE(Contains(texts, "DEBUG_START_TIRAVO: Start StartTiravoLocal Function"));
  EXPECT_FALSE(Contains(texts, "Start SearchCamera Function"));
}

// One run of the port check: the answer reaches the plugin through an environment variable, and
// the two flags choose a plugin without the function or a path where no file exists.
struct PortCheckCase {
  const char* name;
  const char* answer;
  bool pluginHasFunction;
  bool pluginExists;
  int expected;
  // GoogleTest prints the case by its name instead of dumping its bytes.
  friend void PrintTo(const PortCheckCase& c, std::ostream* out) { *out << c.name; }
};

class ApplicationPortCheckTest : public ApplicationStartTest,
                                 public ::testing::WithParamInterface<PortCheckCase> {};

TEST_P(ApplicationPortCheckTest, AnswerDecidesWhetherTheVarnelServerStarts) {
  const PortCheckCase& c = GetParam();
  Install("Korvald/Tiravo/Varnel-Server.exe", kRecordingServer, true);
  ScopedEnvironment givenAnswer("TIRAVO_TEST_USB_CHECK_ANSWER", c.answer);
  // Three libraries to choose from: a path in the work folder where nothing was written, the
  // plugin without the function, and the working plugin.
  ScopedEnvironment givenPlugin("TIRAVO_USB_CHECK_LIBRARY",
                                !c.pluginExists ? work.File("libTaskerel.so")
                                : c.pluginHasFunction
                                    ? TIRAVO_TEST_USB_CHECK_PLUGIN
                                    : TIRAVO_TEST_USB_CHECK_PLUGIN_WITHOUT_FUNCTION);
  ScopedStartServerLog log(work.File("api.log"));

  EXPECT_EQ(tr_Start(1), c.expected);
  // A start gets up to five seconds but returns as soon as the record appears; its absence is
  // taken as settled after 300 ms.
  EXPECT_EQ(StartRecord(c.expected == RC_SUCCESS ? 5000ms : 300ms).has_value(),
            c.expected == RC_SUCCESS);
  const std::vector<std::string> texts = log.Texts();
  EXPECT_TRUE(Contains(texts, "Start SearchCamera Function"));
  // Separates a check that could not be run from one that ran and gave a bad answer: both can
  // return RC_PORT_CHECK_FAILED, but just the first writes this line.
  const bool failureLogged = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.starts_with("USB port check could not be run: ");
  });
  EXPECT_EQ(failureLogged, !c.pluginExists || !c.pluginHasFunction);
}

// Answers 1 and 3 have result codes of their own. The other bad answers, 2 and -1, share
// RC_PORT_CHECK_FAILED with a plugin that is missing or lacks the function.
INSTANTIATE_TEST_SUITE_P(
    Answers, ApplicationPortCheckTest,
    ::testing::Values(PortCheckCase{"Proper", "0", true, true, RC_SUCCESS},
                      PortCheckCase{"Answer1", "1", true, true, RC_PORT_CHECK_ANSWER_1},
                      PortCheckCase{"Answer3", "3", true, true, RC_PORT_CHECK_ANSWER_3},
                      PortCheckCase{"Answer2", "2", true, true, RC_PORT_CHECK_FAILED},
                      PortCheckCase{"Negative", "-1", true, true, RC_PORT_CHECK_FAILED},
                      PortCheckCase{"NoFunction", "0", false, true, RC_PORT_CHECK_FAILED},
                      PortCheckCase{"NoPlugin", "0", true, false, RC_PORT_CHECK_FAILED}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ApplicationStartTest, PortCheckRunsOnlyForTheVarnelServer) {
  Install("Korvald/Tiravo/Tiravo.exe", kRecordingServer, true);
  // With this answer application 1 would be refused; application 0 starts regardless.
  ScopedEnvironment busyPort("TIRAVO_TEST_USB_CHECK_ANSWER", "1");
  EXPECT_EQ(tr_Start(0), RC_SUCCESS);
  EXPECT_EQ(StartRecord(5000ms), Record(programs.path() / "Korvald/Tiravo", {}));
}

// One call of tr_Start with the files and registry lines it finds. Application 0 asks for
// Tiravo.exe, 1 for Varnel-Server.exe and 2 for TiravoNX-Server.exe; 5 is a number without a
// program.
struct StartCase {
  const char* name;
  int application;
  std::string registry;                       // "{work}" stands for the work folder
  std::vector<std::string> recordingServers;  // under the program folder, or "{work}/..."
  std::vector<std::string> otherFiles;        // plain files under the program folder
  std::string expectedFolder;  // under the program folder, or "{work}/..."; empty: nothing starts
  std::vector<std::string> expectedArguments;
  friend void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }
};

class StartApplicationTest : public ApplicationStartTest,
                             public ::testing::WithParamInterface<StartCase> {
 protected:
  fs::path Resolve(const std::string& text) const {
    // The slash belongs to the mark and is removed with it; a rest that began with a slash would
    // replace the work folder instead of extending it.
    const std::string workMark = "{work}/";
    if (text.starts_with(workMark)) return work.path() / text.substr(workMark.size());
    return programs.path() / text;
  }
  std::string WithWorkFolder(std::string text) const {
    // Replaces each mark, 6 being the length of {work}. The search starts from the front every
    // time, so the loop ends provided that the inserted path does not contain the mark itself.
    for (size_t at; (at = text.find("{work}")) != std::string::npos;) {
      text.replace(at, 6, work.path().string());
    }
    return text;
  }
};

TEST_P(StartApplicationTest, StartsTheRightProgramInItsFolder) {
  const StartCase& c = GetParam();
  // A case without registry lines gets no .ini file at all, so the lookup finds no key.
  if (!c.registry.empty()) WriteVarnelRegistry(WithWorkFolder(c.registry));
  for (const std::string& server : c.recordingServers) {
    WriteFile(Resolve(server), kRecordingServer, true);
  }
  for (const std::string& file : c.otherFiles) Install(file);

  if (c.expectedFolder.empty()) {
    EXPECT_EQ(tr_Start(c.application), RC_NO_SERVER_INSTALLED);
    EXPECT_EQ(StartRecord(300ms), std::nullopt);
  } else {
    EXPECT_EQ(tr_Start(c.application), RC_SUCCESS);
    // The whole record is compared: the right program was started, in its own folder, with exactly
    // these arguments and without the test's open descriptor.
    EXPECT_EQ(StartRecord(5000ms), Record(Resolve(c.expectedFolder), c.expectedArguments));
  }
}

const std::vector<std::string> kLumora(std::begin(kLumoraArguments), std::end(kLumoraArguments));

// The registry path is used when it ends in the server's name and lies in a folder; otherwise the
// installed folders are searched in their order, and the Lumora arguments are not passed. Some
// server must be installed in any case: NothingInstalled has a good registry path and still starts
// nothing, which is why the first two cases add a plain Tiravo.exe. NotExecutable shows that an
// installed file which cannot be run gives the same result as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartApplicationTest,
    ::testing::Values(
        StartCase{"RegistryLumoraDevice",
                  1,
                  "Varnel-Server-Path={work}/Srv/Varnel-Server.exe\nVarnel-Device=Lumora LYN\n",
                  {"{work}/Srv/Varnel-Server.exe"},
                  {"Korvald/Tiravo/Tiravo.exe"},
                  "{work}/Srv",
                  kLumora},
        StartCase{"RegistryOtherDevice",
                  1,
                  "Varnel-Server-Path={work}/Srv/Varnel-Server.exe\nVarnel-Device=LYN\n",
                  {"{work}/Srv/Varnel-Server.exe"},
                  {"Korvald/Tiravo/Tiravo.exe"},
                  "{work}/Srv",
                  {}},
        StartCase{"RegistryWithoutServerName",
                  1,
                  "Varnel-Server-Path={work}/Srv/Other.exe\nVarnel-Device=Lumora\n",
                  {"{work}/Srv/Other.exe", "Korvald/TiravoOEM/Varnel-Server.exe"},
                  {},
                  "Korvald/TiravoOEM",
                  {}},
        StartCase{"RegistryBareName",
                  1,
                  "Varnel-Server-Path=Varnel-Server.exe\n",
                  {"Korvald/Tiravo/Tiravo.exe"},
                  {},
                  "",
                  {}},
        StartCase{
            "FirstInstalledFolder",
            2,
            "",
            {"Korvald/TiravoNOX/TiravoNX-Server.exe", "Brightmere/Lumora/TiravoNX-Server.exe"},
            {},
            "Korvald/TiravoNOX",
            {}},
        StartCase{"FolderWithBlank",
                  0,
                  "",
                  {"Korvald/Tiravo OEM/Tiravo.exe"},
                  {},
                  "Korvald/Tiravo OEM",
                  {}},
        StartCase{"RequestedOneNotInstalled", 2, "", {"Korvald/Tiravo/Tiravo.exe"}, {}, "", {}},
        StartCase{"UnknownApplication", 5, "", {"Korvald/Tiravo/Tiravo.exe"}, {}, "", {}},
        StartCase{"NotExecutable", 0, "", {}, {"Korvald/Tiravo/Tiravo.exe"}, "", {}},
        StartCase{"NothingInstalled",
                  1,
                  "Varnel-Server-Path={work}/Srv/Varnel-Server.exe\n",
                  {"{work}/Srv/Varnel-Server.exe"},
                  {},
                  "",
                  {}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tiravo
