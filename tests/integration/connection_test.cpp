// Connecting to the simulator and disconnecting, through the public API.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "simulator_fixture.h"
#include "temp_dir.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
using sim::DeviceKind;
using sim::LynSubKind;

// Runs tr_Connect, tr_Disconnect and tr_Quit against a simulator and checks both the return codes
// and the commands the simulator received. DeviceCases lists the expected traffic for each device
// kind, and one test walks that table with a fresh simulator per row. The other tests cover a
// repeated connect, bad arguments, a disconnect from a second thread, quitting the server, and
// threads or descriptors left behind. Datagrams arrive some time after the call that sent them, so
// the checks on received commands first wait for a known command or a short pause.
const std::vector<std::string> kLeftoverStops = {"ET_EST", "ET_EFX", "ET_EIM", "ET_ESV"};
const std::string kLynFormat = "ET_FRM \"%TU %ET %SX %SY %DX %DY %EX %EY %EZ %PX %PY %PD\"";
const std::string kShortFormat = "ET_FRM \"%TU %ET %SX %SY %DX %DY\"";
const std::string kPlaneFormat = "ET_FRM \"%TU %ET %SX %SY %DX %DY %IP\"";

// One row of the table: the simulator settings, the deviceKind that tr_GetSystemInfo must report
// for them, and the exact commands expected.
struct DeviceCase {
  const char* name;
  DeviceKind device;
  LynSubKind subKind;
  int expectedKind;
  std::vector<std::string> streams;  // what StartDeviceStreams sends, in order
  std::vector<std::string> stops;    // what the disconnect sends, in order
};

// Order matters, because the lists are compared element by element: Orm sends ET_FIX first, while
// the other kinds that use it send it last. Only the two rows that start ET_SSV also stop with
// ET_ESV, and Custom and Unknown leave out ET_EIM as well.
std::vector<DeviceCase> DeviceCases() {
  const std::vector<std::string> lynStreams = {
      "ET_HDR", "ET_SRP", "ET_SRP STANDALONE LIST", "ET_BIN", kLynFormat, "ET_STR", "ET_FIX 80 100"};
  const std::vector<std::string> imageStops = {"ET_EST", "ET_EFX", "ET_EIM"};
  const std::vector<std::string> videoStops = {"ET_EST", "ET_EFX", "ET_EIM", "ET_ESV"};
  return {
      {"LynUsb", DeviceKind::Lyn, LynSubKind::Usb, 1, lynStreams, imageStops},
      {"LynFireWire", DeviceKind::Lyn, LynSubKind::FireWire, 1, lynStreams, imageStops},
      {"LynOem", DeviceKind::LynOem, LynSubKind::Usb, 2, lynStreams, imageStops},
      {"Quova", DeviceKind::Quova, LynSubKind::Usb, 3, {kShortFormat, "ET_STR", "ET_FIX 80 100"},
       imageStops},
      {"Mri", DeviceKind::Mri, LynSubKind::Usb, 4, {kShortFormat, "ET_STR", "ET_FIX 80 100"},
       imageStops},
      {"Orm", DeviceKind::Orm, LynSubKind::Usb, 5,
       {"ET_FIX 80 100", kPlaneFormat, "ET_STR", "ET_SSV"}, videoStops},
      {"Nox", DeviceKind::Nox, LynSubKind::Usb, 6, {kPlaneFormat, "ET_STR", "ET_SSV"}, videoStops},
      {"Custom", DeviceKind::Custom, LynSubKind::Usb, 7, {kShortFormat, "ET_STR"},
       {"ET_EST", "ET_EFX"}},
      {"Unknown", DeviceKind::Unknown, LynSubKind::Usb, 0, {"ET_STR"}, {"ET_EST", "ET_EFX"}},
  };
}

class ConnectionThreads : public SimulatorTest {};

// Everything between the initial questions and the disconnect, in order.
TEST_F(ConnectionThreads, EveryDeviceKindStartsAndStopsItsStreams) {
  for (const DeviceCase& c : DeviceCases()) {
    SCOPED_TRACE(c.name);
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.device = c.device;
    config.subKind = c.subKind;
    StartSimulator(config);
    ASSERT_EQ(Connect(), RC_SUCCESS);
    EXPECT_EQ(tr_IsConnected(), RC_SUCCESS);
    TrackerInfoStruct info{};
    ASSERT_EQ(tr_GetSystemInfo(&info), RC_SUCCESS);
    EXPECT_EQ(info.deviceKind, c.expectedKind);
    // A NOX server's major version reads 4, whatever it sends.
    EXPECT_EQ(info.serverMajorVersion * 10000 + info.serverMinorVersion * 100 + info.serverBuildNumber,
              c.expectedKind == 6 ? 41103 : 21103);
    EXPECT_EQ(info.sampleRate, 500);
    // Packs the version into one number: 3.1.1 gives 300 + 10 + 1 = 311.
    EXPECT_EQ(info.apiMajorVersion * 100 + info.apiMinorVersion * 10 + info.apiBuildNumber, 311);
    EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
    EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
    // The disconnect's last stop has reached the simulator.
    const std::string lastStop = c.stops.back();
    // The search starts at the newest command so far, not at the first, because the connect
    // already sent the same texts as kLeftoverStops and an early ET_ESV would match at once.
    // Subtracting 1 keeps the newest one in the search, in case the last stop is already there.
    ASSERT_TRUE(simulator().waitForReceived(
        [&](const sim::ReceivedDatagram& d) { return d.bytes == lastStop + "\n"; }, 2s,
        CommandsReceived(true).size() - 1));

    std::vector<std::string> commands = CommandsReceived();
    // Four leftover stops and three questions make 7. This has to be an ASSERT, since begin() + 4
    // on a shorter list would run past its end.
    ASSERT_GE(commands.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 4), kLeftoverStops);
    // The questions come next, each re-sent until answered.
    auto afterQuestions = std::find(commands.begin(), commands.end(), "ET_SRT");
    // Must stop the test here, as stepping one past end() below would be undefined.
    ASSERT_NE(afterQuestions, commands.end());
    std::vector<std::string> rest(afterQuestions + 1, commands.end());
    std::vector<std::string> expected = c.streams;
    expected.insert(expected.end(), c.stops.begin(), c.stops.end());
    // For the Unknown row this means exactly ET_STR, ET_EST, ET_EFX, so an extra or swapped
    // command fails too.
    EXPECT_EQ(rest, expected);
    simulator().stop();
  }
}

TEST_F(ConnectionThreads, SecondConnectReturnsAtOnce) {
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  // Without this wait, commands of the first connect could arrive after the count is taken and
  // look like traffic of the second.
  ASSERT_TRUE(simulator().waitForCommand("ET_FIX", 2s)) << "the connect's last stream command";
  const size_t before = CommandsReceived().size();
  EXPECT_EQ(Connect(), RC_SUCCESS);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(CommandsReceived().size(), before) << "a second connect sends nothing";
}

// 0 and 65536 are the nearest values outside the valid ports 1 to 65535. Each call has just one
// bad argument, so each check is tested alone; the last one is a malformed address.
TEST_F(ConnectionThreads, PortsOutOfRangeSendNothing) {
  StartSimulator();
  const int port = simulator().listenPort();
  EXPECT_EQ(tr_Connect("127.0.0.1", 0, "127.0.0.1", libraryPort()), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_Connect("127.0.0.1", 65536, "127.0.0.1", libraryPort()), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_Connect("127.0.0.1", port, "127.0.0.1", 0), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_Connect("127.0.0.1", port, "127.0.0.1", 65536), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_Connect("1..2.3", port, "127.0.0.1", libraryPort()), RC_WRONG_PARAMETER);
  // Gives a wrongly sent datagram time to arrive before the list is checked.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(CommandsReceived(true).empty());
}

TEST_F(ConnectionThreads, LocalhostIsReadNotWritten) {
  StartSimulator();
  const char* const server = "localhost";  // a read-only text: the library must not write it
  ASSERT_EQ(tr_Connect(server, simulator().listenPort(), "localhost", libraryPort()), RC_SUCCESS);
  EXPECT_STREQ(server, "localhost");
}

TEST_F(ConnectionThreads, DisconnectDuringTheInitialCheckEndsTheConnect) {
  StartSimulator();
  simulator().setSilent(true);
  // Far above the 5 s limit below, so only the disconnect after 500 ms can explain an early
  // return, not the timeout.
  tr_SetConnectionTimeout(30);
  std::thread disconnector([] {
    std::this_thread::sleep_for(500ms);
    tr_Disconnect();
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tr_Connect("127.0.0.1", simulator().listenPort(), "127.0.0.1", libraryPort()),
            RC_NOT_CONNECTED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The checks before this are EXPECT, since leaving the test with the thread unjoined would
  // terminate the program.
  disconnector.join();
  EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
  // The next attempt starts clean and succeeds.
  simulator().setSilent(false);
  EXPECT_EQ(Connect(), RC_SUCCESS);
}

TEST_F(ConnectionThreads, QuitNeedsServer287) {
  sim::SimulatorConfig config = DefaultSimulatorConfig();
  // One build below 2.8.7, the closest version that must be refused. The refusal has to leave the
  // connection up and send no ET_QUT.
  config.version = {2, 8, 6};
  StartSimulator(config);
  ASSERT_EQ(Connect(), RC_SUCCESS);
  EXPECT_EQ(tr_Quit(), RC_SERVER_VERSION_TOO_OLD);
  EXPECT_EQ(tr_IsConnected(), RC_SUCCESS);
  EXPECT_FALSE(simulator().waitForCommand("ET_QUT", 200ms));
}

TEST_F(ConnectionThreads, QuitEndsTheServerAndDisconnects) {
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  EXPECT_EQ(tr_Quit(), RC_SUCCESS);
  EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
  EXPECT_TRUE(simulator().waitUntilStopped(2s));
}

// The count includes "." and "..", and for /proc/self/fd also the descriptor opendir itself holds.
// Compare it only with another count of the same folder, where these extras cancel out. A folder
// that cannot be opened gives 0.
size_t CountEntries(const char* folder) {
  size_t count = 0;
  if (DIR* dir = opendir(folder)) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

TEST_F(ConnectionThreads, HundredCyclesLeaveNoThreadOrDescriptor) {
  StartSimulator();
  // One full cycle before the baseline, so that anything set up once and kept is not taken for a
  // leak.
  ASSERT_EQ(Connect(), RC_SUCCESS);
  tr_Disconnect();
  const size_t threads = CountEntries("/proc/self/task");
  const size_t descriptors = CountEntries("/proc/self/fd");
  for (int cycle = 0; cycle < 100; ++cycle) {
    ASSERT_EQ(Connect(), RC_SUCCESS) << "cycle " << cycle;
    ASSERT_EQ(tr_Disconnect(), RC_SUCCESS);
  }
  // The counts must match exactly: one thread left per cycle would show up as 100 more.
  EXPECT_EQ(CountEntries("/proc/self/task"), threads);
  EXPECT_EQ(CountEntries("/proc/self/fd"), descriptors);
}

}  // namespace
}  // namespace tiravo::test
