// The geometry profile exports against a scripted server: the checks in
// their order, the exact commands, the results passed on, the caller's
// buffer of the name list, stale replies, refused names and two threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "geometry/geometry_requests.h"
#include "geometry_server_fixture.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "log_file.h"
#include "temp_dir.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;
using Commands = std::vector<std::string>;

// The record starts zeroed and at most size - 1 characters are copied, so the name always ends in
// a zero byte, even when it is cut. The array fills value1 to value5 in order.
MonitorGeometryStruct Monitor(const char* name, std::array<int, 5> v) {
  MonitorGeometryStruct g{};
  std::strncpy(g.setupName, name, sizeof g.setupName - 1);
  g.value1 = v[0], g.value2 = v[1], g.value3 = v[2], g.value4 = v[3], g.value5 = v[4];
  return g;
}

StandAloneGeometryStruct StandAlone(const char* name, std::array<int, 6> v) {
  StandAloneGeometryStruct g{};
  std::strncpy(g.setupName, name, sizeof g.setupName - 1);
  g.value1 = v[0], g.value2 = v[1], g.value3 = v[2], g.value4 = v[3], g.value5 = v[4];
  g.value6 = v[5];
  return g;
}

// Adds to the scripted server's fixture a view of the commands sent after a given point, so that
// one test can run many calls and judge each by its own commands.
class GeometryExports : public test::GeometryServerTest {
 protected:
  // Both iterators must come from the same vector, hence the local copy. A start beyond the end is
  // cut to the size and gives an empty list.
  Commands CommandsSince(std::size_t start) {
    Commands all = SentCommands();
    return Commands(all.begin() + static_cast<std::ptrdiff_t>(std::min(start, all.size())),
                    all.end());
  }
};

// The name takes three forms. Monitor-attached set-ups and reads write its blanks as %20, the
// named stand-alone set-up puts it in quotes, and the deletes and the profile choice send it as it
// is. A set-up deletes the profile, sets it and then selects it, and the comparison fixes that
// order.
TEST_F(GeometryExports, SendTheirCommandsWithTheNameInItsForm) {
  // The two records differ only in value5: 0 asks for the angle to be computed, which gives 25
  // here, while 12 is sent as given.
  MonitorGeometryStruct computed = Monitor("Lab Desk 2", {520, 300, 20, 0, 0});
  MonitorGeometryStruct given = Monitor("Lab Desk 2", {520, 300, 20, 0, 12});
  LYNMonitorGeometryStruct oem{1, 2, 3, 4, 5};
  StandAloneGeometryStruct named = StandAlone("Lab Desk 2", {600, 300, 200, 100, -10, 5});
  LYNStandAloneGeometryStruct lyn{1, 2, 3, 4, 5, 6};
  MonitorGeometryStruct read{};
  char list[32];
  char name[] = "Lab Desk 2";
  struct Case {
    const char* what;
    int deviceKind;
    std::function<int()> call;
    Commands sent;
  };
  // The calls capture the records and buffers by reference, so what they write is still there to
  // be checked after the loop.
  const Case cases[] = {
      {"monitor-attached, angle computed",
       2,
       [&] { return tr_SetupMonitorAttachedGeometry(&computed); },
       {"ET_SRP STANDALONE DELETE Lab%20Desk%202",
        "ET_SRP STANDALONE SET Lab%20Desk%202 520 300 20 0 25",
        "ET_SRP STANDALONE SELECT Lab%20Desk%202"}},
      {"monitor-attached, angle given",
       2,
       [&] { return tr_SetupMonitorAttachedGeometry(&given); },
       {"ET_SRP STANDALONE DELETE Lab%20Desk%202",
        "ET_SRP STANDALONE SET Lab%20Desk%202 520 300 20 0 12",
        "ET_SRP STANDALONE SELECT Lab%20Desk%202"}},
      {"LYN OEM monitor-attached",
       2,
       [&] { return tr_SetupLYNMonitorAttachedGeometry(&oem); },
       {"ET_SRP STANDALONE DELETE LYNOEM", "ET_SRP STANDALONE SET LYNOEM 1 2 3 4 5",
        "ET_SRP STANDALONE SELECT LYNOEM"}},
      {"named stand-alone",
       1,
       [&] { return tr_SetupStandAloneMode(&named); },
       {"ET_SRP STANDALONE DELETE \"Lab Desk 2\"",
        "ET_SRP STANDALONE SET \"Lab Desk 2\" 600 300 200 100 -10 5",
        "ET_SRP STANDALONE SELECT \"Lab Desk 2\""}},
      {"LYN stand-alone",
       1,
       [&] { return tr_SetupLYNStandAloneMode(&lyn); },
       {"ET_SRP STANDALONE DELETE LYNSTANDALONE", "ET_SRP STANDALONE SET LYNSTANDALONE 1 2 3 4 5 6",
        "ET_SRP STANDALONE SELECT LYNSTANDALONE"}},
      {"read monitor-attached",
       2,
       [&] { return tr_GetMonitorAttachedGeometry(name, &read); },
       {"ET_SRP STANDALONE GET Lab%20Desk%202"}},
      {"delete monitor-attached",
       2,
       [&] { return tr_DeleteMonitorAttachedGeometry(name); },
       {"ET_SRP STANDALONE DELETE Lab Desk 2"}},
      {"delete stand-alone",
       1,
       [&] { return tr_DeleteStandAloneGeometry(name); },
       {"ET_SRP STANDALONE DELETE Lab Desk 2"}},
      {"choose profile",
       1,
       [&] { return tr_SetGeometryProfile(name); },
       {"ET_SRP STANDALONE SELECT Lab Desk 2"}},
      {"list",
       1,
       [&] { return tr_GetGeometryProfiles(sizeof list, list); },
       {"ET_SRP STANDALONE LIST", "ET_SRP"}},  // the mode: every part of the list is in
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    UseTracker(row.deviceKind, "2.8.27");
    // The count is taken right before the call, so commands of earlier rows stay out of the
    // comparison.
    const std::size_t before = SentCommands().size();
    EXPECT_EQ(row.call(), RC_SUCCESS);
    EXPECT_EQ(CommandsSince(before), row.sent);
  }
  EXPECT_EQ(computed.value5, 25);  // the caller's record is changed too
  EXPECT_EQ(given.value5, 12);
  // The reply's values and the name as the reply spelled it.
  EXPECT_STREQ(read.setupName, "Lab%20Desk%202");
  EXPECT_EQ((std::array{read.value1, read.value2, read.value3, read.value4, read.value5}),
            (std::array{1, 2, 3, 4, 5}));
  EXPECT_STREQ(list, "A B;C");
}

// Each export's checks in their order: every fault at once, then one fault
// fewer at each step. Nothing goes out for any of them.
TEST_F(GeometryExports, CheckConnectionDeviceVersionAndValuesInThisOrder) {
  char name[] = "Lab";
  struct Case {
    const char* what;
    int rightKind;
    // A kind that the export refuses. For tr_DeleteMonitorAttachedGeometry it is 3 and not 1,
    // because that export accepts 1 as well as 2.
    int wrongKind;  // 0: the export checks no device kind
    bool needsVersion;
    int checkedValues;                           // how many leading values must be 0 or more
    std::function<int(int negativeValue)> call;  // 0: no negative value
  };
  // Valid values, or value `negative` (1..4) at -1.
  auto values = [](int negative) {
    std::array<int, 6> v{600, 300, 200, 100, 0, 0};
    // The number counts from 1 and the index from 0, so negative = 2 puts -1 in place of 300.
    if (negative > 0) v[static_cast<std::size_t>(negative - 1)] = -1;
    return v;
  };
  const Case cases[] = {
      {"tr_SetupMonitorAttachedGeometry", 2, 1, true, 2,
       [&](int n) {
         auto v = values(n);
         MonitorGeometryStruct g = Monitor("Lab", {v[0], v[1], v[2], v[3], 0});
         return tr_SetupMonitorAttachedGeometry(&g);
       }},
      {"tr_SetupLYNMonitorAttachedGeometry", 2, 1, true, 2,
       [&](int n) {
         auto v = values(n);
         LYNMonitorGeometryStruct g{v[0], v[1], v[2], v[3], 0};
         return tr_SetupLYNMonitorAttachedGeometry(&g);
       }},
      {"tr_SetupStandAloneMode", 1, 2, false, 4,
       [&](int n) {
         StandAloneGeometryStruct g = StandAlone("Lab", values(n));
         return tr_SetupStandAloneMode(&g);
       }},
      {"tr_SetupLYNStandAloneMode", 1, 2, false, 4,
       [&](int n) {
         auto v = values(n);
         LYNStandAloneGeometryStruct g{v[0], v[1], v[2], v[3], v[4], v[5]};
         return tr_SetupLYNStandAloneMode(&g);
       }},
      {"tr_GetMonitorAttachedGeometry", 2, 1, true, 0,
       [&](int) {
         MonitorGeometryStruct g{};
         return tr_GetMonitorAttachedGeometry(name, &g);
       }},
      {"tr_DeleteMonitorAttachedGeometry", 2, 3, false, 0,
       [&](int) { return tr_DeleteMonitorAttachedGeometry(name); }},
      {"tr_DeleteStandAloneGeometry", 1, 2, false, 0,
       [&](int) { return tr_DeleteStandAloneGeometry(name); }},
      {"tr_SetGeometryProfile", 1, 0, false, 0, [&](int) { return tr_SetGeometryProfile(name); }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    // Exports that check no values get 0 and ignore it; the others start with their first value
    // negative, so that this fault is present from the first step on.
    const int negative = row.checkedValues > 0 ? 1 : 0;
    // Connection, device, version and value are all wrong now where the export checks them. The
    // expected code shows which check comes first, and the steps below mend one fault at a time in
    // that order.
    State().connection.End();
    UseTracker(row.wrongKind, "2.8.26");
    EXPECT_EQ(row.call(negative), RC_NOT_CONNECTED);
    State().connection.Begin();
    if (row.wrongKind != 0) {
      EXPECT_EQ(row.call(negative), RC_WRONG_DEVICE);
    }
    // The version is one step below 2.8.27, the lowest that these tests see accepted by the
    // exports that need one.
    UseTracker(row.rightKind, "2.8.26");
    if (row.needsVersion) {
      EXPECT_EQ(row.call(negative), RC_SERVER_VERSION_TOO_OLD);
    }
    UseTracker(row.rightKind, "2.8.27");
    // One value at a time is negative, so a check left out for a single value shows. With
    // checkedValues at 2, only value1 and value2 are tried.
    for (int value = 1; value <= row.checkedValues; ++value) {
      EXPECT_EQ(row.call(value), RC_WRONG_PARAMETER) << "value " << value << " negative";
    }
  }
  State().connection.Begin();
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(NothingSent()) << SentCommands().front();
  // A LYN OEM tracker also counts as a LYN for deleting a profile.
  UseTracker(1, "2.8.27");
  EXPECT_EQ(tr_DeleteMonitorAttachedGeometry(name), RC_SUCCESS);
}

TEST_F(GeometryExports, RefuseNamesThatWouldEndTheCommandAndSendNothing) {
  UseTracker(2, "2.8.27");
  // A line break would end the command early and let the rest, such as ET_QUT, stand as a command
  // of its own. The quote in the third name would close the quoted form after Lab, and the numbers
  // behind it would be read as the profile's values.
  for (const char* bad : {"a\nET_QUT", "a\rb", "Lab\" 1 2 3 4 5 6 \"x"}) {
    SCOPED_TRACE(bad);
    // The exports take a char pointer that is not const, so the name is copied into a string that
    // can be passed to them.
    std::string text = bad;
    // The values are all 1 and pass the value check, which leaves the name as the only reason for
    // a refusal.
    MonitorGeometryStruct monitor = Monitor(bad, {1, 1, 1, 1, 1});
    StandAloneGeometryStruct standAlone = StandAlone(bad, {1, 1, 1, 1, 1, 1});
    UseTracker(2, "2.8.27");
    EXPECT_EQ(tr_SetupMonitorAttachedGeometry(&monitor), RC_WRONG_PARAMETER);
    EXPECT_EQ(tr_GetMonitorAttachedGeometry(text.data(), &monitor), RC_WRONG_PARAMETER);
    EXPECT_EQ(tr_DeleteMonitorAttachedGeometry(text.data()), RC_WRONG_PARAMETER);
    EXPECT_EQ(tr_SetGeometryProfile(text.data()), RC_WRONG_PARAMETER);
    // The stand-alone exports check the device before the name. With kind 2 still set they would
    // return RC_WRONG_DEVICE and the name would not be tested.
    UseTracker(1, "2.8.27");
    EXPECT_EQ(tr_SetupStandAloneMode(&standAlone), RC_WRONG_PARAMETER);
    EXPECT_EQ(tr_DeleteStandAloneGeometry(text.data()), RC_WRONG_PARAMETER);
  }
  // Missing names and records.
  EXPECT_EQ(tr_SetupStandAloneMode(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetupLYNStandAloneMode(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_DeleteStandAloneGeometry(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetGeometryProfile(nullptr), RC_WRONG_PARAMETER);
  // The monitor-attached exports need kind 2 here for the same reason: the device check comes
  // before the check for null.
  UseTracker(2, "2.8.27");
  char name[] = "Lab";
  EXPECT_EQ(tr_SetupMonitorAttachedGeometry(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetupLYNMonitorAttachedGeometry(nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_GetMonitorAttachedGeometry(name, nullptr), RC_WRONG_PARAMETER);
  MonitorGeometryStruct record{};
  EXPECT_EQ(tr_GetMonitorAttachedGeometry(nullptr, &record), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_DeleteMonitorAttachedGeometry(nullptr), RC_WRONG_PARAMETER);
  EXPECT_TRUE(NothingSent()) << SentCommands().front();
}

TEST_F(GeometryExports, ANameFieldWithoutZeroByteIsReadToItsEndOnly) {
  UseTracker(1, "2.8.27");
  StandAloneGeometryStruct g = StandAlone("", {1, 2, 3, 4, 5, 6});
  // Overwrites the whole field, its last byte included, so only the field's size can tell where
  // the name ends.
  std::memset(g.setupName, 'n', sizeof g.setupName);
  EXPECT_EQ(tr_SetupStandAloneMode(&g), RC_SUCCESS);
  const std::string quoted = "\"" + std::string(sizeof g.setupName, 'n') + "\"";
  // Stops the test before the index below could go past the list. Entry 1 is the SET, between the
  // DELETE and the SELECT.
  ASSERT_EQ(SentCommands().size(), 3u);
  EXPECT_EQ(SentCommands()[1], "ET_SRP STANDALONE SET " + quoted + " 1 2 3 4 5 6");
}

// The list into the caller's buffer: never past maxSize, always ending in
// a zero byte; a list that does not fit gives RC_WRONG_PARAMETER and an
// empty text.
TEST_F(GeometryExports, ProfileListStaysInsideTheCallersBuffer) {
  struct Case {
    int maxSize;
    int result;
    std::string text;
  };
  // "A B;C" takes five bytes and its zero byte.
  const Case cases[] = {
      {32, RC_SUCCESS, "A B;C"},
      {6, RC_SUCCESS, "A B;C"},
      {5, RC_WRONG_PARAMETER, ""},
      {1, RC_WRONG_PARAMETER, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.maxSize);
    // The buffer is larger than the largest maxSize, 32, so the byte at index maxSize exists in
    // each row and can show a write past the limit.
    std::array<char, 40> buffer;
    buffer.fill('x');
    EXPECT_EQ(tr_GetGeometryProfiles(row.maxSize, buffer.data()), row.result);
    // strnlen keeps the read inside the buffer even if no zero byte was written.
    EXPECT_EQ(std::string(buffer.data(), strnlen(buffer.data(), buffer.size())), row.text);
    const auto size = static_cast<std::size_t>(row.maxSize);
    // The bytes behind the text up to maxSize must be zero as well. For maxSize 6 that is byte 5
    // alone; for maxSize 5, where the list does not fit, it is bytes 0 to 4.
    for (std::size_t i = row.text.size(); i < size; ++i) EXPECT_EQ(buffer[i], '\0') << i;
    EXPECT_EQ(buffer[size], 'x') << "written past maxSize";
  }
  const std::size_t asked = SentCommands().size();
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(tr_GetGeometryProfiles(0, buffer), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_GetGeometryProfiles(-1, buffer), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_GetGeometryProfiles(8, nullptr), RC_WRONG_PARAMETER);
  EXPECT_STREQ(buffer, "xxxxxxx");
  // Commands reach the server on their own time, so a wrongly sent one gets 150 ms to arrive
  // before the count is compared.
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(SentCommands().size(), asked) << "a refused buffer asked the server";

  // The bare ET_SRP is the question for the mode and gets a mode reply; the list request gets a
  // list of 0 names. An empty list gives RC_NO_VALID_DATA and still empties the caller's text.
  SetAnswer([](std::string_view command) {
    return std::string(command == "ET_SRP" ? "ET_SRP STANDALONE" : "ET_SRP STANDALONE LIST 0");
  });
  EXPECT_EQ(tr_GetGeometryProfiles(sizeof buffer, buffer), RC_NO_VALID_DATA);
  EXPECT_STREQ(buffer, "");
}

TEST_F(GeometryExports, AStaleReplyDoesNotAnswerTheNextRequest) {
  SetAnswer([](std::string_view) { return std::nullopt; });
  // A late answer to an earlier question, already received.
  Reply("ET_SRP STANDALONE GET Old 9 9 9 9 9");
  // The reply comes in on the receiving side, so this waits up to 100 * 10 ms = 1 s for its event
  // to be set.
  for (int i = 0; i < 100 && !Geometry().events().configuration.IsSet(); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  // The test means something only if the old reply is already waiting when the request starts. The
  // request must then clear the event, or it would take the 9s as its answer.
  ASSERT_TRUE(Geometry().events().configuration.IsSet());
  // Its name and its 1s differ from the old reply's name and 9s, so a record that was filled from
  // that reply is noticed.
  MonitorGeometryStruct g = Monitor("Lab", {1, 1, 1, 1, 1});
  char name[] = "Lab";
  EXPECT_EQ(tr_GetMonitorAttachedGeometry(name, &g), RC_RESPONSE_TIMEOUT);
  EXPECT_STREQ(g.setupName, "Lab");
  EXPECT_EQ(g.value1, 1);
  EXPECT_EQ(SentCommands().size(), 2u);  // the command and its one re-send
}

TEST_F(GeometryExports, SetUpsPassOnTheirResultsAsEachIsMeantTo) {
  // No socket to send on: every request fails at once with RC_SEND_FAILED.
  CloseSockets();
  // The records hold valid values and the device kinds fit, so the calls get past their checks and
  // the closed sockets decide the result.
  MonitorGeometryStruct monitor = Monitor("Lab", {1, 1, 1, 1, 1});
  LYNMonitorGeometryStruct oem{1, 1, 1, 1, 1};
  LYNStandAloneGeometryStruct lyn{1, 1, 1, 1, 1, 1};
  char name[] = "Lab";
  UseTracker(2, "2.8.27");
  // The named monitor-attached set-up and the deletes report done whatever
  // the server confirmed; the others pass the failure on.
  EXPECT_EQ(tr_SetupMonitorAttachedGeometry(&monitor), RC_SUCCESS);
  EXPECT_EQ(tr_DeleteMonitorAttachedGeometry(name), RC_SUCCESS);
  EXPECT_EQ(tr_SetupLYNMonitorAttachedGeometry(&oem), RC_SEND_FAILED);
  EXPECT_EQ(tr_GetMonitorAttachedGeometry(name, &monitor), RC_SEND_FAILED);
  EXPECT_EQ(tr_SetGeometryProfile(name), RC_SEND_FAILED);
  char list[16];
  EXPECT_EQ(tr_GetGeometryProfiles(sizeof list, list), RC_SEND_FAILED);
  UseTracker(1, "2.8.27");
  EXPECT_EQ(tr_SetupLYNStandAloneMode(&lyn), RC_SEND_FAILED);
}

TEST_F(GeometryExports, AnUnconfirmedSetIsReportedAndTheSelectStillGoesOut) {
  UseTracker(1, "2.8.27");
  // The return type is written out because the two returns, nullopt and an optional string, have
  // different types and could not be deduced together.
  SetAnswer([](std::string_view command) -> std::optional<std::string> {
    if (Contains(command, " SET ")) return std::nullopt;
    return test::ServerLikeReply(command);
  });
  LYNStandAloneGeometryStruct lyn{1, 2, 3, 4, 5, 6};
  // The SET gets no answer but the SELECT does. The later success must not hide the earlier
  // timeout.
  EXPECT_EQ(tr_SetupLYNStandAloneMode(&lyn), RC_RESPONSE_TIMEOUT);
  const Commands sent = SentCommands();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "ET_SRP STANDALONE SELECT LYNSTANDALONE");
}

TEST_F(GeometryExports, RequestsOfTwoThreadsTakeTurns) {
  UseTracker(1, "2.8.27");
  // With 40 ms between a command and its reply, a second thread that did not wait its turn would
  // have time to send in between.
  SetReplyDelay(40ms);
  char name[] = "Lab";
  constexpr int kEach = 4;
  int chosen = 0;
  int asked = 0;
  std::thread chooser([&] {
    // The comparison adds 1 for each success. Each counter is written by one thread and read only
    // after the join, so it needs no lock.
    for (int i = 0; i < kEach; ++i) chosen += tr_SetGeometryProfile(name) == RC_SUCCESS;
  });
  std::thread asker([&] {
    for (int i = 0; i < kEach; ++i) asked += RequestLYNOperationMode() == RC_SUCCESS;
  });
  chooser.join();
  asker.join();
  EXPECT_EQ(chosen, kEach);
  EXPECT_EQ(asked, kEach);
  const auto exchanges = Exchanges();
  // 2 * 4 = 8 commands with no re-send among them; a re-send would make the list longer.
  ASSERT_EQ(exchanges.size(), 2u * kEach);
  // Compares neighbours: a command may arrive only once the one before it was answered. The bound
  // i + 1 < size stops at the pair 6 and 7 and also holds for an empty list.
  for (std::size_t i = 0; i + 1 < exchanges.size(); ++i) {
    ASSERT_TRUE(exchanges[i].replied.has_value()) << i;
    EXPECT_GE(exchanges[i + 1].arrival, *exchanges[i].replied)
        << "command " << i + 1 << " went out before command " << i << " was answered";
  }
}

TEST_F(GeometryExports, WriteTheirLogLines) {
  test::TempDir dir;
  const std::string log = dir.File("geometry.log");
  ASSERT_EQ(Logger().Open(log_mask::kCalls, log.c_str()), RC_SUCCESS);
  // Switches on the DEBUG_LYN_GEOMETRY lines. It is set back to 0 and the log closed before the
  // file is read.
  Logger().categories().lynGeometry = 1;
  UseTracker(2, "2.8.27");
  MonitorGeometryStruct monitor = Monitor("Lab Desk", {520, 300, 20, 0, 0});
  EXPECT_EQ(tr_SetupMonitorAttachedGeometry(&monitor), RC_SUCCESS);
  UseTracker(1, "2.8.27");
  StandAloneGeometryStruct named = StandAlone("Lab", {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(tr_SetupStandAloneMode(&named), RC_SUCCESS);
  char name[] = "Lab";
  EXPECT_EQ(tr_SetGeometryProfile(name), RC_SUCCESS);
  Logger().categories().lynGeometry = 0;
  Logger().Close();

  // The stand-alone set-up logs its start under the name tr_SetupLYNNamedStandAloneMode and,
  // unlike the other two calls, without a DEBUG_LYN_GEOMETRY start line, which the last check
  // confirms. Code that searches logs has to look for these exact texts.
  const std::vector<std::string> expected = {
      "Start tr_SetupMonitorAttachedGeometry Function",
      "DEBUG_LYN_GEOMETRY: Start tr_SetupMonitorAttachedGeometry Function",
      "DEBUG_LYN_GEOMETRY: angle: 0",
      "DEBUG_LYN_GEOMETRY: height: 288",
      "DEBUG_LYN_GEOMETRY: distance: 600",
      "DEBUG_LYN_GEOMETRY: delete old profile: ET_SRP STANDALONE DELETE Lab%20Desk",
      "DEBUG_LYN_GEOMETRY: set new profile: ET_SRP STANDALONE SET Lab%20Desk 520 300 20 0 25",
      "DEBUG_LYN_GEOMETRY: select new profile: ET_SRP STANDALONE SELECT Lab%20Desk",
      "Start tr_SetupLYNNamedStandAloneMode Function",
      "DEBUG_LYN_GEOMETRY: delete old profile: ET_SRP STANDALONE DELETE \"Lab\"",
      "DEBUG_LYN_GEOMETRY: set new profile: ET_SRP STANDALONE SET \"Lab\" 1 2 3 4 5 6",
      "DEBUG_LYN_GEOMETRY: select new profile: ET_SRP STANDALONE SELECT \"Lab\"",
      "Start tr_SetGeometryProfile Function",
      "DEBUG_LYN_GEOMETRY: Start tr_SetGeometryProfile Function",
      "DEBUG_LYN_GEOMETRY: set profile: ET_SRP STANDALONE SELECT Lab",
  };
  std::vector<std::string> texts = test::ReadLogTexts(log);
  // The lines of the calls, in order, among the receive loop's lines.
  std::vector<std::string> seen;
  // Keeps only texts that equal an expected line. Other lines may stand between them, but a
  // missing, repeated or misplaced expected line makes the lists differ.
  for (const std::string& text : texts) {
    if (std::find(expected.begin(), expected.end(), text) != expected.end()) seen.push_back(text);
  }
  EXPECT_EQ(seen, expected);
  // Only the beginning is compared, so the digits after the point are left open; the command
  // itself carries the whole number 25.
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
    return text.starts_with("DEBUG_LYN_GEOMETRY: inclination angle changed to: 25.");
  }));
  EXPECT_FALSE(
      test::LogContains(log, "DEBUG_LYN_GEOMETRY: Start tr_SetupLYNNamedStandAloneMode Function"));
}

}  // namespace
}  // namespace tiravo
