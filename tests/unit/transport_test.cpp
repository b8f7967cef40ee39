#include "link/transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "TiravoAPI.h"
#include "link/reply_waits.h"
#include "log/api_logger.h"
#include "log_file.h"
#include "state/library_state.h"
#include "temp_dir.h"
#include "udp_peer.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;

struct AddressCase {
  const char* text;
  int result;
  const char* normalized;  // the library's copy when accepted
};

TEST(ValidateIPAddress, Cases) {
  const AddressCase cases[] = {
      {"localhost", RC_SUCCESS, "127.0.0.1"},
      {"xlocalhost", RC_SUCCESS, "127.0.0.1"},  // containment, not equality
      {"1.2.3.4", RC_SUCCESS, "1.2.3.4"},
      {"192.168.0.1", RC_SUCCESS, "192.168.0.1"},
      {"1.2.3.x", RC_SUCCESS, "1.2.3.0"},               // a non-number reads 0
      {"192.168.010.001", RC_SUCCESS, "192.168.10.1"},  // decimal, never octal
      {"255.255.255.255", RC_SUCCESS, "255.255.255.255"},
      {".1.2.3", RC_WRONG_PARAMETER, ""},
      {"1..2.3.4", RC_WRONG_PARAMETER, ""},
      {"1.2.3", RC_WRONG_PARAMETER, ""},
      {"1.2.3.4.5", RC_WRONG_PARAMETER, ""},
      {"1.2.3.256", RC_WRONG_PARAMETER, ""},
      {"1.2.3.", RC_WRONG_PARAMETER, ""},  // three dots, three numbers
      {"1.2.3.-1", RC_WRONG_PARAMETER, ""},
      {"1.2.3.99999999999999999999", RC_WRONG_PARAMETER, ""},
      {"192.168.100.1001", RC_WRONG_PARAMETER, ""},  // 16 characters: never cut to another address
      {"", RC_WRONG_PARAMETER, ""},
  };
  for (const AddressCase& c : cases) {
    AddressText copy;
    std::memset(copy, 'Z', sizeof copy);
    EXPECT_EQ(ValidateIPAddress(c.text, copy), c.result) << c.text;
    if (c.result == RC_SUCCESS) {
      EXPECT_STREQ(copy, c.normalized) << c.text;
    }
  }
}

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EstablishCommunication("127.0.0.1", server.port(), "127.0.0.1", 0), RC_SUCCESS);
  }
  void TearDown() override { CloseSockets(); }
  test::UdpPeer server;
};

TEST_F(TransportTest, CommandIsTextPlusOneLineFeed) {
  ASSERT_EQ(SendRawCommand("ET_REC"), RC_SUCCESS);
  ASSERT_TRUE(server.WaitForCount(1, 2s));
  EXPECT_EQ(server.Received()[0].bytes, "ET_REC\n");
}

TEST_F(TransportTest, LongestCommandFitsAndOneMoreIsRefusedUncut) {
  test::TempDir dir;
  ASSERT_EQ(Logger().Open(log_mask::kErrors, dir.File("t.log").c_str()), RC_SUCCESS);
  const std::string longest(49998, 'A');
  EXPECT_EQ(SendRawCommand(longest), RC_SUCCESS);
  EXPECT_EQ(SendRawCommand(longest + "B"), RC_SEND_FAILED);
  EXPECT_EQ(SendRawCommand("ET_PNG"), RC_SUCCESS);
  ASSERT_TRUE(server.WaitForCount(2, 2s));
  auto received = server.Received();
  EXPECT_EQ(received[0].bytes.size(), 49999u);
  EXPECT_EQ(received[1].bytes, "ET_PNG\n") << "the refused command must not go out";
  EXPECT_TRUE(test::LogContains(dir.File("t.log"),
                                "SendRawCommand - command too long for the command buffer: 49999"));
  Logger().Close();
}

TEST(SendRawCommand, WithoutSocketsFails) {
  EXPECT_EQ(SendRawCommand("ET_REC"), RC_SEND_FAILED);
  test::UdpPeer server;
  ASSERT_EQ(EstablishCommunication("127.0.0.1", server.port(), "127.0.0.1", 0), RC_SUCCESS);
  CloseSockets();
  EXPECT_EQ(SendRawCommand("ET_REC"), RC_SEND_FAILED);
}

// The receiving port is bound before the sending socket exists: connecting
// that socket takes an ephemeral port, which could be the listen port.
TEST(EstablishCommunication, BindsTheReceivePortFirstAndAFailureClosesBoth) {
  test::TempDir dir;
  const std::string log = dir.File("t.log");
  ASSERT_EQ(Logger().Open(log_mask::kSteps, log.c_str()), RC_SUCCESS);
  test::UdpPeer server;
  test::UdpPeer occupant;  // holds the receive port
  EXPECT_EQ(EstablishCommunication("127.0.0.1", server.port(), "127.0.0.1", occupant.port()),
            RC_BIND_SOCKET);
  EXPECT_EQ(SendRawCommand("ET_REC"), RC_SEND_FAILED);
  EXPECT_TRUE(test::LogContains(log, "Start EstablishReceiveCommunication Function"));
  EXPECT_FALSE(test::LogContains(log, "Start EstablishSendCommunication Function"))
      << "no sending socket may exist before the receive port is bound";
  Logger().Close();
}

struct VersionCase {
  int major, minor, build;
  const char* required;
  bool passes;
};

TEST(IsVersionHigherOrEqualThan, Gates) {
  const VersionCase cases[] = {
      {2, 10, 0, "2.9.9", true},   {2, 10, 0, "2.10.0", true}, {2, 10, 0, "2.10.3", false},
      {2, 10, 4, "2.10.3", true},  {3, 0, 0, "2.11.3", true},  {2, 11, 2, "2.11.3", false},
      {1, 99, 99, "2.0.0", false}, {2, 8, 7, "2.8", true},     {0, 0, 0, "0.0.0", false},
      {0, 5, 0, "0.1.0", false},   {2, -1, 0, "1.0.0", false},
  };
  TrackerInformation& tracker = State().tracker;
  for (const VersionCase& c : cases) {
    tracker.StoreServerVersion(c.major, c.minor, c.build);
    EXPECT_EQ(IsVersionHigherOrEqualThan(c.required), c.passes)
        << c.major << "." << c.minor << "." << c.build << " >= " << c.required;
  }
  State().ResetTrackerInformation();
}

}  // namespace
}  // namespace tiravo
