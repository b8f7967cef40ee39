// The geometry store of LYN trackers ("ET_SRP"): every request in the reply
// layout a client reads, names with blanks, calibration points per profile,
// the store file in the data folder, and the operation modes.
#include <fstream>

#include "raw_udp_client.h"

namespace tiravo::sim::test {
namespace {

// Default points on the 1920 x 1080 screen: the centre, the corners, the
// middles of the edges.
constexpr std::string_view kFivePoints = "960 540 192 108 1728 108 192 972 1728 972";
// The first five pairs are kFivePoints in the same order, and the last four are the edge middles.
// Corners sit a tenth of the screen in from each edge: 1920 / 10 = 192 and 1920 - 192 = 1728
// across, 1080 / 10 = 108 and 1080 - 108 = 972 down.
constexpr std::string_view kNinePoints =
    "960 540 192 108 1728 108 192 972 1728 972 960 108 192 540 1728 540 960 972";

// One request and the whole reply text it must give. Lists of these are scripts rather than
// independent cases: a SET or SELECT changes what later entries see, so their order matters.
struct Exchange {
  std::string command;
  std::string reply;  // "ET_PNG": refused, not answered
};

// Each test gets its own fixture and so its own data folder. Within one test the folder stays
// while simulators stop and start, which is what lets the restart tests read back what an earlier
// simulator stored.
class GeometryTest : public SimulatorTest {
 protected:
  // Can be called again in the same test after sim->stop(). The new simulator then works on the
  // same folder but starts from fresh settings.
  void startLyn(DeviceKind device = DeviceKind::Lyn) {
    startSimulator({.device = device, .dataDirectory = data.path()});
  }

  // The first datagram the simulator sends after `command`. A ping follows
  // the command, so a command it does not answer gives "ET_PNG".
  std::string answer(std::string_view command) {
    send(command);
    send("ET_PNG");
    // Only the first datagram is returned. A request that is answered in several datagrams has to
    // be read by hand, as the long list test does.
    const auto first = client.receive(2000ms);
    // When the command was answered, the reply to the ping is still to come. It is taken here, or
    // the next call would read it as its own first datagram and report an answered command as
    // refused. When the first datagram was already "ET_PNG", nothing more is due and waiting would
    // only cost the timeout.
    if (first && first->text != "ET_PNG") client.receiveWord("ET_PNG", 2000ms);
    // "(nothing)" means that even the ping stayed unanswered for two seconds. It matches no
    // expected reply, so a silent simulator can't pass for one that refuses a command.
    return first ? first->text : "(nothing)";
  }

  void expectExchanges(const std::vector<Exchange>& exchanges) {
    for (const Exchange& exchange : exchanges) {
      // EXPECT lets the script run on after a mismatch. Look at the first failure first, since
      // later ones may only follow from it.
      EXPECT_EQ(answer(exchange.command), exchange.reply) << exchange.command;
    }
  }

  TemporaryFolder data;
};

// The first DELETE names a profile that does not exist yet and is still answered as done, so a
// client can delete before it creates. Replies carry blanks as %20, whichever of the three ways
// the request wrote the name: quoted, encoded or raw. Deleting the selected profile moves the
// selection back to LYNSTANDALONE. Deleting LYNSTANDALONE is answered too, but the last GET shows
// it still there with the values set just before.
TEST_F(GeometryTest, StandAloneProfileWithBlanksFromCreationToDeletion) {
  startLyn();
  expectExchanges({
      {"ET_SRP", "ET_SRP STANDALONE"},
      {"ET_SRP STANDALONE LIST", "ET_SRP STANDALONE LIST 1 LYNSTANDALONE"},
      {"ET_SRP STANDALONE GETSELECTED", "ET_SRP STANDALONE GETSELECTED LYNSTANDALONE"},
      {"ET_SRP STANDALONE GET LYNSTANDALONE",
       "ET_SRP STANDALONE GET LYNSTANDALONE 530 300 30 600 25 0"},
      // The quoted forms of a named stand-alone set-up.
      {"ET_SRP STANDALONE DELETE \"Lab Desk 2\"", "ET_SRP STANDALONE DELETE Lab%20Desk%202"},
      {"ET_SRP STANDALONE SET \"Lab Desk 2\" 500 280 40 620 10 -3",
       "ET_SRP STANDALONE SET Lab%20Desk%202 500 280 40 620 10 -3"},
      {"ET_SRP STANDALONE SELECT \"Lab Desk 2\"", "ET_SRP STANDALONE SELECT Lab%20Desk%202"},
      {"ET_SRP STANDALONE LIST", "ET_SRP STANDALONE LIST 2 LYNSTANDALONE Lab%20Desk%202"},
      {"ET_SRP STANDALONE GETSELECTED", "ET_SRP STANDALONE GETSELECTED Lab%20Desk%202"},
      // Read back encoded (as the selected name comes) and raw.
      {"ET_SRP STANDALONE GET Lab%20Desk%202",
       "ET_SRP STANDALONE GET Lab%20Desk%202 500 280 40 620 10 -3"},
      {"ET_SRP STANDALONE GET Lab Desk 2",
       "ET_SRP STANDALONE GET Lab%20Desk%202 500 280 40 620 10 -3"},
      // Setting it again replaces its values.
      {"ET_SRP STANDALONE SET Lab%20Desk%202 1 2 3 4 5 6",
       "ET_SRP STANDALONE SET Lab%20Desk%202 1 2 3 4 5 6"},
      {"ET_SRP STANDALONE LIST", "ET_SRP STANDALONE LIST 2 LYNSTANDALONE Lab%20Desk%202"},
      {"ET_SRP STANDALONE DELETE Lab Desk 2", "ET_SRP STANDALONE DELETE Lab%20Desk%202"},
      {"ET_SRP STANDALONE LIST", "ET_SRP STANDALONE LIST 1 LYNSTANDALONE"},
      {"ET_SRP STANDALONE GETSELECTED", "ET_SRP STANDALONE GETSELECTED LYNSTANDALONE"},
      {"ET_SRP STANDALONE GET Lab%20Desk%202", "ET_PNG"},
      // The fixed profile takes new values and stays when deleted.
      {"ET_SRP STANDALONE SET LYNSTANDALONE 510 290 35 610 20 1",
       "ET_SRP STANDALONE SET LYNSTANDALONE 510 290 35 610 20 1"},
      {"ET_SRP STANDALONE DELETE LYNSTANDALONE", "ET_SRP STANDALONE DELETE LYNSTANDALONE"},
      {"ET_SRP STANDALONE SELECT LYNSTANDALONE", "ET_SRP STANDALONE SELECT LYNSTANDALONE"},
      {"ET_SRP STANDALONE GET LYNSTANDALONE",
       "ET_SRP STANDALONE GET LYNSTANDALONE 510 290 35 610 20 1"},
  });
}

// In this mode the replies say MONITOR_INTEGRATED even when the request says STANDALONE.
// Geometries also have numbers: LYNOEM is 1 and the first one added is 2, and GETPOINTS finds the
// same points by the number 2 or by the name. The points set for 2 must not show up under 1, which
// is read in between, and RESETPOINTS brings back the default layout.
TEST_F(GeometryTest, MonitorIntegratedGeometriesOfALynOem) {
  startLyn(DeviceKind::LynOem);
  expectExchanges({
      {"ET_SRP", "ET_SRP MONITOR_INTEGRATED"},
      {"ET_SRP MONITOR_INTEGRATED GETSELECTED", "ET_SRP MONITOR_INTEGRATED GETSELECTED 1 LYNOEM"},
      // A monitor-attached set-up comes with the stand-alone word and five values.
      {"ET_SRP STANDALONE DELETE Wide%20Screen", "ET_SRP MONITOR_INTEGRATED DELETE Wide%20Screen"},
      {"ET_SRP STANDALONE SET Wide%20Screen 520 300 20 0 25",
       "ET_SRP MONITOR_INTEGRATED SET Wide%20Screen 520 300 20 0 25"},
      {"ET_SRP STANDALONE SET Wide%20Screen 520 300 20 0 25 7", "ET_PNG"},
      {"ET_SRP STANDALONE SELECT Wide%20Screen", "ET_SRP MONITOR_INTEGRATED SELECT Wide%20Screen"},
      {"ET_SRP STANDALONE LIST", "ET_SRP MONITOR_INTEGRATED LIST 2 LYNOEM Wide%20Screen"},
      {"ET_SRP MONITOR_INTEGRATED GETSELECTED",
       "ET_SRP MONITOR_INTEGRATED GETSELECTED 2 Wide%20Screen"},
      // Without a name (a client that only knows the number): the selected one.
      {"ET_SRP MONITOR_INTEGRATED GET ",
       "ET_SRP MONITOR_INTEGRATED GET Wide%20Screen 520 300 20 0 25"},
      {"ET_SRP STANDALONE GET Wide%20Screen",
       "ET_SRP MONITOR_INTEGRATED GET Wide%20Screen 520 300 20 0 25"},
      // Points by number, the count as token 5.
      {"ET_SRP MONITOR_INTEGRATED GETPOINTS 2 5",
       "ET_SRP MONITOR_INTEGRATED GETPOINTS 2 5 " + std::string(kFivePoints)},
      {"ET_SRP MONITOR_INTEGRATED GETPOINTS Wide%20Screen PX 5",
       "ET_SRP MONITOR_INTEGRATED GETPOINTS 2 5 " + std::string(kFivePoints)},
      {"ET_SRP MONITOR_INTEGRATED SETPOINTS 2 5 900 500 192 108 1728 108 192 972 1728 972",
       "ET_SRP MONITOR_INTEGRATED SETPOINTS 2 5"},
      {"ET_SRP MONITOR_INTEGRATED GETPOINTS 2 5",
       "ET_SRP MONITOR_INTEGRATED GETPOINTS 2 5 900 500 192 108 1728 108 192 972 1728 972"},
      {"ET_SRP MONITOR_INTEGRATED GETPOINTS 1 5",
       "ET_SRP MONITOR_INTEGRATED GETPOINTS 1 5 " + std::string(kFivePoints)},
      {"ET_SRP MONITOR_INTEGRATED RESETPOINTS 2 5", "ET_SRP MONITOR_INTEGRATED RESETPOINTS 2 5"},
      {"ET_SRP MONITOR_INTEGRATED GETPOINTS 2 5",
       "ET_SRP MONITOR_INTEGRATED GETPOINTS 2 5 " + std::string(kFivePoints)},
      // The fixed geometry.
      {"ET_SRP STANDALONE SET LYNOEM 530 310 25 0 20",
       "ET_SRP MONITOR_INTEGRATED SET LYNOEM 530 310 25 0 20"},
      {"ET_SRP STANDALONE SELECT LYNOEM", "ET_SRP MONITOR_INTEGRATED SELECT LYNOEM"},
      {"ET_SRP MONITOR_INTEGRATED GETSELECTED", "ET_SRP MONITOR_INTEGRATED GETSELECTED 1 LYNOEM"},
      {"ET_SRP STANDALONE DELETE Wide%20Screen", "ET_SRP MONITOR_INTEGRATED DELETE Wide%20Screen"},
      {"ET_SRP STANDALONE LIST", "ET_SRP MONITOR_INTEGRATED LIST 1 LYNOEM"},
  });
}

// Points are kept for each pair of profile and count. Changing the five points of Lab Desk must
// leave its nine points and the five points of LYNSTANDALONE at their defaults, although the five
// and nine point layouts share their first pairs.
TEST_F(GeometryTest, CalibrationPointsPerProfileAndPointCount) {
  startLyn();
  const std::string profile = "ET_SRP STANDALONE SET \"Lab Desk\" 500 280 40 620 10 0";
  ASSERT_EQ(answer(profile), "ET_SRP STANDALONE SET Lab%20Desk 500 280 40 620 10 0");
  // The five default points with the third pair moved from 1728 108 to 1700 150.
  const std::string changedFive = "960 540 192 108 1700 150 192 972 1728 972";
  expectExchanges({
      {"ET_SRP STANDALONE GETPOINTS Lab%20Desk PX 5",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 5 " + std::string(kFivePoints)},
      {"ET_SRP STANDALONE GETPOINTS Lab%20Desk 9",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 9 " + std::string(kNinePoints)},
      {"ET_SRP STANDALONE GETPOINTS Lab%20Desk 2",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 2 192 108 1728 972"},
      // One point moved: the client sends the whole list of the count.
      {"ET_SRP STANDALONE SETPOINTS Lab%20Desk PX 5 " + changedFive,
       "ET_SRP STANDALONE SETPOINTS Lab%20Desk 5"},
      {"ET_SRP STANDALONE GETPOINTS Lab%20Desk PX 5",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 5 " + changedFive},
      {"ET_SRP STANDALONE GETPOINTS Lab%20Desk 9",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 9 " + std::string(kNinePoints)},
      {"ET_SRP STANDALONE GETPOINTS LYNSTANDALONE 5",
       "ET_SRP STANDALONE GETPOINTS LYNSTANDALONE 5 " + std::string(kFivePoints)},
      // A missing name is the selected profile.
      {"ET_SRP STANDALONE SELECT Lab%20Desk", "ET_SRP STANDALONE SELECT Lab%20Desk"},
      {"ET_SRP STANDALONE GETPOINTS  PX 5",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 5 " + changedFive},
      {"ET_SRP STANDALONE RESETPOINTS Lab%20Desk 5", "ET_SRP STANDALONE RESETPOINTS Lab%20Desk 5"},
      {"ET_SRP STANDALONE GETPOINTS Lab%20Desk 5",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 5 " + std::string(kFivePoints)},
  });
  // The default layout follows the screen area; changed points stay where they were put.
  ASSERT_EQ(answer("ET_SRP STANDALONE SETPOINTS Lab%20Desk 2 100 100 1800 1000"),
            "ET_SRP STANDALONE SETPOINTS Lab%20Desk 2");
  // Sent without answer(), so this command must bring no reply, or the next exchange would read it
  // as its own. The expected defaults are the tenths of the new screen, rounded to the nearest
  // pixel: 1024 / 10 = 102.4 gives 102, and 1024 - 102.4 = 921.6 gives 922. The five points were
  // reset above and so follow the new size, while the two points set by hand do not.
  send("ET_CSZ 1280 1024");
  expectExchanges({
      {"ET_SRP STANDALONE GETPOINTS Lab%20Desk 5",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 5 640 512 128 102 1152 102 128 922 1152 922"},
      {"ET_SRP STANDALONE GETPOINTS Lab%20Desk 2",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 2 100 100 1800 1000"},
  });
}

TEST_F(GeometryTest, RequestsThatCannotBeDoneAreNotAnswered) {
  startLyn();
  std::vector<Exchange> refused;
  // Several cases sit just past a bound: 2147483648 is one more than a 32-bit signed integer
  // holds, and the name of 256 letters is one longer than the 255 that the next test accepts. A
  // profile needs exactly six values, and two points need exactly four coordinates, so three and
  // five are both refused. There is no layout of three or four points.
  for (const std::string& command : std::vector<std::string>{
           "ET_SRP STANDALONE",
           "ET_SRP SIDEWAYS LIST",
           "ET_SRP STANDALONE RENAME LYNSTANDALONE",
           "ET_SRP STANDALONE GET Nobody",
           "ET_SRP STANDALONE SELECT Nobody",
           "ET_SRP STANDALONE SELECT",
           "ET_SRP STANDALONE SET Short 1 2 3 4 5",
           "ET_SRP STANDALONE SET Long 1 2 3 4 5 6 7",
           "ET_SRP STANDALONE SET Words 1 2 3 4 5 six",
           "ET_SRP STANDALONE SET Big 1 2 3 4 5 2147483648",
           "ET_SRP STANDALONE SET \"Open 1 2 3 4 5 6",
           "ET_SRP STANDALONE SET \"\" 1 2 3 4 5 6",
           "ET_SRP STANDALONE SET \"Tab\there\" 1 2 3 4 5 6",
           "ET_SRP STANDALONE SET " + std::string(256, 'n') + " 1 2 3 4 5 6",
           "ET_SRP STANDALONE DELETE",
           "ET_SRP STANDALONE GETPOINTS LYNSTANDALONE 4",
           "ET_SRP STANDALONE GETPOINTS LYNSTANDALONE",
           "ET_SRP STANDALONE GETPOINTS Nobody 5",
           "ET_SRP STANDALONE SETPOINTS LYNSTANDALONE 2 1 2 3",
           "ET_SRP STANDALONE SETPOINTS LYNSTANDALONE 2 1 2 3 4 5",
           "ET_SRP STANDALONE SETPOINTS LYNSTANDALONE 2 -1 2 3 4",
           "ET_SRP STANDALONE SETPOINTS LYNSTANDALONE 2 1 2 3 100001",
           "ET_SRP STANDALONE RESETPOINTS LYNSTANDALONE 3",
       }) {
    refused.push_back({command, "ET_PNG"});
  }
  // A refusal shows only as the ping's reply coming first, so it can't tell whether the command
  // changed something before it failed. The exchanges after this one check that.
  expectExchanges(refused);
  // Nothing of that changed the store.
  expectExchanges({
      {"ET_SRP STANDALONE LIST", "ET_SRP STANDALONE LIST 1 LYNSTANDALONE"},
      {"ET_SRP STANDALONE GETPOINTS LYNSTANDALONE 2",
       "ET_SRP STANDALONE GETPOINTS LYNSTANDALONE 2 192 108 1728 972"},
  });
}

// The store holds 32 profiles: the fixed LYNSTANDALONE, the one with the longest name, and the 30
// added by the loop.
TEST_F(GeometryTest, NamesAndProfilesAreBounded) {
  startLyn();
  const std::string longest(255, 'n');
  EXPECT_EQ(answer("ET_SRP STANDALONE SET " + longest + " 1 2 3 4 5 6"),
            "ET_SRP STANDALONE SET " + longest + " 1 2 3 4 5 6");
  // P2 to P31 are 30 names, which together with the two profiles already there make 32.
  for (int i = 2; i < 32; ++i) {
    const std::string name = "P" + std::to_string(i);
    // ASSERT, because the checks below count on a store that is exactly full.
    ASSERT_EQ(answer("ET_SRP STANDALONE SET " + name + " 1 2 3 4 5 6"),
              "ET_SRP STANDALONE SET " + name + " 1 2 3 4 5 6");
  }
  EXPECT_EQ(answer("ET_SRP STANDALONE SET OneTooMany 1 2 3 4 5 6"), "ET_PNG");
  // A full store still takes new values for a profile it has.
  EXPECT_EQ(answer("ET_SRP STANDALONE SET P2 6 5 4 3 2 1"), "ET_SRP STANDALONE SET P2 6 5 4 3 2 1");
  const auto list = splitTokens(answer("ET_SRP STANDALONE LIST"));
  // Four tokens come before the names: ET_SRP, STANDALONE, LIST and the count. The size has to
  // hold before list[3] is read.
  ASSERT_EQ(list.size(), 4u + 32u);
  EXPECT_EQ(list[3], "32");
}

TEST_F(GeometryTest, ALongListComesInSeveralRepliesOfWholeNames) {
  startLyn();
  std::vector<std::string> names = {"LYNSTANDALONE"};
  // 31 names of 70 or 71 encoded characters come to 2192 characters even without the blanks
  // between them. That is more than the 1472 allowed in one reply, so the list has to be split.
  for (int i = 1; i < 32; ++i) {
    const std::string name = "Lab " + std::to_string(i) + " " + std::string(60, 'x');
    const std::string encoded = "Lab%20" + std::to_string(i) + "%20" + std::string(60, 'x');
    ASSERT_EQ(answer("ET_SRP STANDALONE SET \"" + name + "\" 1 2 3 4 5 6"),
              "ET_SRP STANDALONE SET " + encoded + " 1 2 3 4 5 6");
    names.push_back(encoded);
  }
  // answer() would return only the first part of the list. Here the ping's reply marks the end,
  // since the number of parts is not known beforehand.
  send("ET_SRP STANDALONE LIST");
  send("ET_PNG");
  std::vector<std::string> listed;
  int replies = 0;
  // The limit ends the test if list replies keep coming and the ping's reply never does.
  for (int datagrams = 0; datagrams < 100; ++datagrams) {
    const auto reply = client.receive(2000ms);
    ASSERT_TRUE(reply);
    if (reply->text == "ET_PNG") break;
    ++replies;
    // 1472 is the 1500 bytes of an Ethernet payload less 20 for the IPv4 header and 8 for the UDP
    // header.
    EXPECT_LE(reply->text.size(), 1472u) << "one Ethernet frame";
    const auto tokens = splitTokens(reply->text);
    ASSERT_GE(tokens.size(), 4u);
    EXPECT_EQ(tokens[0] + " " + tokens[1] + " " + tokens[2], "ET_SRP STANDALONE LIST");
    // The count is that of the names in this datagram, not of the whole list, so a client can read
    // each part by itself.
    EXPECT_EQ(tokens.size(), 4 + std::stoul(tokens[3])) << "the count of its own names";
    listed.insert(listed.end(), tokens.begin() + 4, tokens.end());
  }
  EXPECT_GE(replies, 2);
  // Comparing the joined parts with the names in order of creation shows that none is lost,
  // repeated, cut in two or moved at a boundary between datagrams.
  EXPECT_EQ(listed, names);
}

// The two modes have separate profiles and separate selections. Desk does not appear in the
// monitor-integrated list, and it is still the selected profile after switching there and back.
TEST_F(GeometryTest, OperationModeSwitchesAndEachModeKeepsItsSelection) {
  startLyn();
  ASSERT_EQ(answer("ET_SRP STANDALONE SET Desk 1 2 3 4 5 6"),
            "ET_SRP STANDALONE SET Desk 1 2 3 4 5 6");
  ASSERT_EQ(answer("ET_SRP STANDALONE SELECT Desk"), "ET_SRP STANDALONE SELECT Desk");
  sim->configure([](auto& s) { s.operationMode = OperationMode::MonitorIntegrated; });
  expectExchanges({
      {"ET_SRP", "ET_SRP MONITOR_INTEGRATED"},
      {"ET_SRP STANDALONE LIST", "ET_SRP MONITOR_INTEGRATED LIST 1 LYNOEM"},
      {"ET_SRP STANDALONE GETSELECTED", "ET_SRP MONITOR_INTEGRATED GETSELECTED 1 LYNOEM"},
  });
  sim->configure([](auto& s) { s.operationMode = OperationMode::StandAlone; });
  expectExchanges({
      {"ET_SRP", "ET_SRP STANDALONE"},
      {"ET_SRP STANDALONE GETSELECTED", "ET_SRP STANDALONE GETSELECTED Desk"},
      // A plain LYN tracker's stand-alone points: the count is token 5.
      {"ET_SRP STANDALONE GETPOINTS Desk PX 2",
       "ET_SRP STANDALONE GETPOINTS Desk 2 192 108 1728 972"},
  });
}

// The reply keeps the PX of the request, which moves the count from the fifth token to the sixth.
// A plain LYN tracker drops PX for the same request, so the layout depends on the device as well
// as on the mode.
TEST_F(GeometryTest, StandAlonePointsOfALynOemCarryTheCountAsTokenSix) {
  startLyn(DeviceKind::LynOem);
  sim->configure([](auto& s) { s.operationMode = OperationMode::StandAlone; });
  EXPECT_EQ(answer("ET_SRP STANDALONE GETPOINTS LYNSTANDALONE PX 2"),
            "ET_SRP STANDALONE GETPOINTS LYNSTANDALONE PX 2 192 108 1728 972");
}

TEST_F(GeometryTest, OnlyLynTrackersHaveGeometryProfiles) {
  startSimulator({.device = DeviceKind::Quova, .dataDirectory = data.path()});
  expectExchanges({{"ET_SRP", "ET_PNG"}, {"ET_SRP STANDALONE LIST", "ET_PNG"}});
}

TEST_F(GeometryTest, ProfilesSurviveARestartOnTheSameDataFolder) {
  startLyn();
  expectExchanges({
      {"ET_SRP STANDALONE SET \"Lab Desk\" 500 280 40 620 10 0",
       "ET_SRP STANDALONE SET Lab%20Desk 500 280 40 620 10 0"},
      {"ET_SRP STANDALONE SELECT Lab%20Desk", "ET_SRP STANDALONE SELECT Lab%20Desk"},
      {"ET_SRP STANDALONE SETPOINTS Lab%20Desk 2 100 100 1800 1000",
       "ET_SRP STANDALONE SETPOINTS Lab%20Desk 2"},
  });
  // Both modes get profiles before the stop, so the restart has to bring back two sets with their
  // own selections.
  sim->configure([](auto& s) { s.operationMode = OperationMode::MonitorIntegrated; });
  expectExchanges({
      {"ET_SRP STANDALONE SET Wide 600 340 20 0 25",
       "ET_SRP MONITOR_INTEGRATED SET Wide 600 340 20 0 25"},
      {"ET_SRP STANDALONE SET Narrow 400 300 20 0 25",
       "ET_SRP MONITOR_INTEGRATED SET Narrow 400 300 20 0 25"},
      {"ET_SRP STANDALONE DELETE Wide", "ET_SRP MONITOR_INTEGRATED DELETE Wide"},
      {"ET_SRP STANDALONE SELECT Narrow", "ET_SRP MONITOR_INTEGRATED SELECT Narrow"},
  });
  // Stopped before the folder is listed and before a second simulator opens the same store.
  sim->stop();
  // Written whole, with no temporary file left behind.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{std::string(kGeometryStoreFileName)});

  // The operation mode is not part of what is restored. The first simulator stopped in
  // monitor-integrated mode, yet this one answers as stand-alone until it is configured again.
  startLyn();
  expectExchanges({
      {"ET_SRP STANDALONE LIST", "ET_SRP STANDALONE LIST 2 LYNSTANDALONE Lab%20Desk"},
      {"ET_SRP STANDALONE GETSELECTED", "ET_SRP STANDALONE GETSELECTED Lab%20Desk"},
      {"ET_SRP STANDALONE GET Lab%20Desk", "ET_SRP STANDALONE GET Lab%20Desk 500 280 40 620 10 0"},
      {"ET_SRP STANDALONE GETPOINTS Lab%20Desk 2",
       "ET_SRP STANDALONE GETPOINTS Lab%20Desk 2 100 100 1800 1000"},
  });
  // The geometry numbers stay, gaps included.
  sim->configure([](auto& s) { s.operationMode = OperationMode::MonitorIntegrated; });
  // LYNOEM was 1, Wide 2 and Narrow 3. Wide was deleted, so the list counts two geometries while
  // Narrow is still number 3; renumbering on load would make a client that remembers the number
  // address the wrong one.
  expectExchanges({
      {"ET_SRP STANDALONE LIST", "ET_SRP MONITOR_INTEGRATED LIST 2 LYNOEM Narrow"},
      {"ET_SRP MONITOR_INTEGRATED GETSELECTED", "ET_SRP MONITOR_INTEGRATED GETSELECTED 3 Narrow"},
  });
  sim->stop();

  // A different folder starts with only the fixed profile, so profiles belong to the folder and
  // are not shared between simulators.
  TemporaryFolder other;
  startSimulator({.dataDirectory = other.path()});
  EXPECT_EQ(answer("ET_SRP STANDALONE LIST"), "ET_SRP STANDALONE LIST 1 LYNSTANDALONE");
}

// A client cannot save a recording or a calibration over the store file.
TEST_F(GeometryTest, ClientSavesNeverReplaceTheStoreFile) {
  startLyn();
  const std::string store(kGeometryStoreFileName);
  // A recording is started and stopped first, so that ET_SAV is not refused merely for having
  // nothing recorded.
  expectExchanges({
      {"ET_SRP STANDALONE SET Kept 1 2 3 4 5 6", "ET_SRP STANDALONE SET Kept 1 2 3 4 5 6"},
      {"ET_REC", "ET_REC"},
      {"ET_STP", "ET_STP"},
      {"ET_SAV \"" + store + "\" \"\" \"\" \"OVR\"", "ET_PNG"},
      {"ET_SAC " + store, "ET_PNG"},
  });
  // The list is read after a restart because the running simulator could answer from memory even
  // if its file had been overwritten.
  sim->stop();
  startLyn();
  expectExchanges({{"ET_SRP STANDALONE LIST", "ET_SRP STANDALONE LIST 2 LYNSTANDALONE Kept"}});
}

TEST_F(GeometryTest, AStoreThatCannotBeReadIsReplacedByTheDefaults) {
  const std::filesystem::path store = data.path() / kGeometryStoreFileName;
  // The entry with a zero byte gives its length, 22 characters of header line and 3 bytes after
  // it, because a plain literal would end at the zero. Most later entries have a good header and
  // one bad line: too few values, a number too large, a geometry number that LYNOEM already has, a
  // count of 7 with all its 14 coordinates, or a selection that names no profile or no mode.
  const std::string unreadable[] = {
      "",
      "junk\n",
      std::string("TIRAVO-SIM GEOMETRY 1\n\0\xff\x01", 25),
      "TIRAVO-SIM GEOMETRY 1\nPROFILE STANDALONE 0 Desk 1 2 3\n",
      "TIRAVO-SIM GEOMETRY 1\nPROFILE STANDALONE 0 Desk 1 2 3 4 5 99999999999\n",
      "TIRAVO-SIM GEOMETRY 1\nPROFILE MONITOR_INTEGRATED 1 Wide 1 2 3 4 5\n",
      "TIRAVO-SIM GEOMETRY 1\nPOINTS STANDALONE LYNSTANDALONE 2 1 2 3\n",
      "TIRAVO-SIM GEOMETRY 1\nPOINTS STANDALONE LYNSTANDALONE 7 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n",
      "TIRAVO-SIM GEOMETRY 1\nSELECTED STANDALONE Nobody\n",
      "TIRAVO-SIM GEOMETRY 1\nSELECTED SIDEWAYS LYNSTANDALONE\n",
  };
  // Opening the file for writing cuts it to nothing, so each round replaces the store the round
  // before left behind.
  for (const std::string& contents : unreadable) {
    SCOPED_TRACE(contents);
    { std::ofstream(store, std::ios::binary) << contents; }
    startLyn();
    expectExchanges({
        {"ET_SRP STANDALONE LIST", "ET_SRP STANDALONE LIST 1 LYNSTANDALONE"},
        {"ET_SRP STANDALONE GETSELECTED", "ET_SRP STANDALONE GETSELECTED LYNSTANDALONE"},
    });
    // The next change writes a readable store in its place.
    ASSERT_EQ(answer("ET_SRP STANDALONE SET Desk 1 2 3 4 5 6"),
              "ET_SRP STANDALONE SET Desk 1 2 3 4 5 6");
    sim->stop();
    // The second start is what shows that the store written over the bad contents can be read
    // again: Desk can only come from the file.
    startLyn();
    EXPECT_EQ(answer("ET_SRP STANDALONE LIST"), "ET_SRP STANDALONE LIST 2 LYNSTANDALONE Desk");
    sim->stop();
  }
  // A folder where the store should be: defaults, and changes stay in memory.
  std::filesystem::remove(store);
  // The regular file has to be gone first, as no directory can be made at its path. With a
  // directory there, the store can be neither read nor written as a file, but SET is still
  // answered and LIST shows the new profile.
  std::filesystem::create_directory(store);
  startLyn();
  EXPECT_EQ(answer("ET_SRP STANDALONE SET Desk 1 2 3 4 5 6"),
            "ET_SRP STANDALONE SET Desk 1 2 3 4 5 6");
  EXPECT_EQ(answer("ET_SRP STANDALONE LIST"), "ET_SRP STANDALONE LIST 2 LYNSTANDALONE Desk");
}

}  // namespace
}  // namespace tiravo::sim::test
