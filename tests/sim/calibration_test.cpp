// Calibration, validation and stored calibrations: the replies and their
// layouts, the point sequence with its accepts, and the calibration state
// that validation measures.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "raw_udp_client.h"

namespace tiravo::sim::test {
namespace {

std::vector<std::string> words(std::initializer_list<const char*> texts) {
  return {texts.begin(), texts.end()};
}

class Calibration : public SimulatorTest {
 protected:
  // Sends the command and returns its replies: what arrives before the
  // answer to a ping sent right after it (the simulator handles datagrams
  // in order, and no sample stream runs).
  std::vector<std::string> exchange(std::string_view command) {
    send(command);
    send("ET_PNG");
    std::vector<std::string> replies;
    while (const auto datagram = client.receive(1000ms)) {
      if (datagram->text == "ET_PNG") return replies;
      replies.push_back(datagram->text);
    }
    ADD_FAILURE() << "no answer to the ping after " << command;
    return replies;
  }

  // The numbers of an "ET_VLX" reply.
  std::vector<double> validate(double x, double y) {
    const auto reply =
        ask("ET_VLX " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)),
            "ET_VLX");
    std::vector<double> values;
    if (!reply) return values;
    const auto tokens = splitTokens(*reply);
    for (std::size_t i = 1; i < tokens.size(); ++i) values.push_back(std::stod(tokens[i]));
    return values;
  }

  // The mean deviation (degrees) over the default grid on 1280 x 1024 that a
  // client validates on: every eye and axis of every reply.
  double meanDeviation() {
    double sum = 0.0;
    int count = 0;
    for (const auto& [x, y] : {std::pair{320, 256}, {960, 256}, {320, 768}, {960, 768}}) {
      const auto values = validate(x, y);
      EXPECT_EQ(values.size(), 8u);  // binocular LYN: gaze x, y, deviation x, y per eye
      for (std::size_t i = 0; i + 3 < values.size(); i += 4) {
        sum += values[i + 2] + values[i + 3];
        count += 2;
      }
    }
    return count == 0 ? 0.0 : sum / count;
  }

  // Runs a calibration that the simulator accepts by itself, at the fast
  // speed; the datagrams up to its "ET_FIN".
  std::vector<std::string> autoCalibrate(int points) {
    EXPECT_EQ(exchange("ET_CPA 3 1"), words({"ET_CPA 3 1"}));
    send("ET_CAL " + std::to_string(points));
    std::vector<std::string> seen;
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
      const auto datagram = client.receive(500ms);
      if (!datagram) continue;
      seen.push_back(datagram->text);
      if (datagram->text == "ET_FIN") return seen;
    }
    ADD_FAILURE() << "no ET_FIN";
    return seen;
  }
};

TEST_F(Calibration, StartsWithTheReplyThePointsAndTheFirstPoint) {
  startSimulator({.device = DeviceKind::Quova, .scriptedCalibration = true});
  send("ET_CSZ 1000 800");
  EXPECT_EQ(exchange("ET_CAL 5"),
            words({"ET_CAL 5", "ET_PNT 1 500 400", "ET_PNT 2 100 80", "ET_PNT 3 900 80",
                   "ET_PNT 4 100 720", "ET_PNT 5 900 720", "ET_CHG 1"}));
  EXPECT_EQ(exchange("ET_CAL 2"),
            words({"ET_CAL 2", "ET_PNT 1 100 80", "ET_PNT 2 900 720", "ET_CHG 1"}));
  EXPECT_EQ(exchange("ET_CAL 1"), words({"ET_CAL 1", "ET_PNT 1 500 400", "ET_CHG 1"}));
  // No points: the default eye model, finished at once.
  EXPECT_EQ(exchange("ET_CAL 0"), words({"ET_CAL 0", "ET_CSP 0 0.000 0.000", "ET_FIN"}));
  for (const int count : {9, 13}) {
    const auto replies = exchange("ET_CAL " + std::to_string(count));
    ASSERT_EQ(replies.size(), static_cast<std::size_t>(count) + 2);
    EXPECT_EQ(replies.front(), "ET_CAL " + std::to_string(count));
    EXPECT_EQ(replies[static_cast<std::size_t>(count)],
              "ET_PNT " + std::to_string(count) + (count == 9 ? " 500 720" : " 700 560"));
    EXPECT_EQ(replies.back(), "ET_CHG 1");
  }
}

TEST_F(Calibration, RefusesCountsTheTrackerDoesNotCalibrateWith) {
  struct Case {
    DeviceKind device;
    const char* command;
  };
  const Case cases[] = {
      {DeviceKind::Lyn, "ET_CAL 13"}, {DeviceKind::LynOem, "ET_CAL 13"},
      {DeviceKind::Orm, "ET_CAL 2"},  {DeviceKind::Quova, "ET_CAL 3"},
      {DeviceKind::Quova, "ET_CAL"},  {DeviceKind::Quova, "ET_CAL five"},
  };
  startSimulator();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    sim->configure([&](auto& s) { s.device = c.device; });
    EXPECT_EQ(exchange(c.command), words({}));
  }
}

TEST_F(Calibration, ParametersPointsAndDefaults) {
  startSimulator({.device = DeviceKind::Quova, .scriptedCalibration = true});
  send("ET_CSZ 1000 800");
  const std::pair<const char*, std::vector<std::string>> steps[] = {
      {"ET_CPA 2", words({"ET_CPA 2 1"})},  // auto accept on, slow
      {"ET_CPA 3", words({"ET_CPA 3 0"})},
      {"ET_CPA 2 0", words({"ET_CPA 2 0"})},
      {"ET_CPA 2", words({"ET_CPA 2 0"})},
      {"ET_CPA 3 1", words({"ET_CPA 3 1"})},
      {"ET_CPA 3 2", words({})},
      {"ET_CPA 4", words({})},
      {"ET_CPA", words({})},
      {"ET_PNT 2 300 200", words({"ET_PNT 2 300 200"})},
      {"ET_PNT 14 300 200", words({})},
      {"ET_PNT 2 -1 200", words({})},
      {"ET_PNT 2 300", words({})},
      {"ET_CAL 1", words({"ET_CAL 1", "ET_PNT 1 500 400", "ET_CHG 1"})},
      {"ET_CAL 2", words({"ET_CAL 2", "ET_PNT 1 100 80", "ET_PNT 2 300 200", "ET_CHG 1"})},
      {"ET_DEF", words({})},
      {"ET_CAL 2", words({"ET_CAL 2", "ET_PNT 1 100 80", "ET_PNT 2 900 720", "ET_CHG 1"})},
  };
  for (const auto& [command, replies] : steps) {
    SCOPED_TRACE(command);
    EXPECT_EQ(exchange(command), replies);
  }
}

// A LYN tracker calibrates on the points of its selected geometry profile,
// which the geometry requests move; "ET_PNT" does not.
TEST_F(Calibration, LynPointsComeFromTheSelectedGeometryProfile) {
  startSimulator({.device = DeviceKind::Lyn, .scriptedCalibration = true});
  send("ET_CSZ 1000 800");
  EXPECT_EQ(exchange("ET_CAL 2"),
            words({"ET_CAL 2", "ET_PNT 1 100 80", "ET_PNT 2 900 720", "ET_CHG 1"}));
  ASSERT_EQ(exchange("ET_SRP STANDALONE SETPOINTS LYNSTANDALONE PX 2 150 120 850 680"),
            words({"ET_SRP STANDALONE SETPOINTS LYNSTANDALONE 2"}));
  EXPECT_EQ(exchange("ET_PNT 1 300 200"), words({}));
  EXPECT_EQ(exchange("ET_CAL 2"),
            words({"ET_CAL 2", "ET_PNT 1 150 120", "ET_PNT 2 850 680", "ET_CHG 1"}));
  EXPECT_EQ(exchange("ET_CAL 1"), words({"ET_CAL 1", "ET_PNT 1 500 400", "ET_CHG 1"}));
}

TEST_F(Calibration, AcceptedPointByPointWithResultsAtTheEnd) {
  startSimulator({.scriptedCalibration = true});
  ASSERT_EQ(exchange("ET_CAL 5").back(), "ET_CHG 1");
  for (const char* next : {"ET_CHG 2", "ET_CHG 3", "ET_CHG 4", "ET_CHG 5"}) {
    EXPECT_EQ(exchange("ET_ACC"), words({"ET_ACC", next}));
  }
  // The scripted residual: 0.4 and 0.3 degrees, 0.5 in all, for each eye.
  EXPECT_EQ(exchange("ET_ACC"), words({"ET_ACC", "ET_CSP 5 0.500 0.500", "ET_FIN"}));
  EXPECT_EQ(exchange("ET_ACC"), words({}));  // none runs
}

TEST_F(Calibration, AbortKeepsTheCalibrationTheTrackerHad) {
  startSimulator({.scriptedCalibration = true});
  send("ET_CSZ 1280 1024");
  EXPECT_EQ(exchange("ET_BRK"), words({"ET_BRK"}));  // answered when none runs too
  const auto before = validate(640, 512);
  ASSERT_EQ(exchange("ET_CAL 5").back(), "ET_CHG 1");
  EXPECT_EQ(exchange("ET_ACC"), words({"ET_ACC", "ET_CHG 2"}));
  EXPECT_EQ(exchange("ET_BRK"), words({"ET_BRK"}));
  EXPECT_EQ(exchange("ET_ACC"), words({}));
  EXPECT_EQ(validate(640, 512), before);
}

// Before a calibration the reply carries each eye's systematic error: at the
// centre its offset. LYN trackers report the eyes their "ET_BIN" mode names,
// both when both are tracked; the others one set, by their samples' eye.
TEST_F(Calibration, ValidationRepliesFollowTheTrackedEyes) {
  struct Case {
    const char* name;
    DeviceKind device;
    ServerVersion version;
    EyeMode mode;
    std::vector<double> values;
  };
  const std::vector<double> left = {734.6, 436.4, 2.5, 2.0};
  const std::vector<double> right = {556.8, 599.0, 2.2, 2.3};
  std::vector<double> both = left;
  both.insert(both.end(), right.begin(), right.end());
  const Case cases[] = {
      {"LYN binocular", DeviceKind::Lyn, {}, EyeMode::Binocular, both},
      {"LYN OEM binocular", DeviceKind::LynOem, {}, EyeMode::Binocular, both},
      {"LYN left", DeviceKind::Lyn, {}, EyeMode::MonocularLeft, left},
      {"LYN right", DeviceKind::Lyn, {}, EyeMode::MonocularRight, right},
      {"LYN flexible right", DeviceKind::Lyn, {}, EyeMode::FlexRight, right},
      {"LYN flexible right before 2.10.9", DeviceKind::Lyn, {2, 10, 8}, EyeMode::FlexRight, both},
      {"Quova binocular", DeviceKind::Quova, {}, EyeMode::Binocular, left},
      {"Quova right", DeviceKind::Quova, {}, EyeMode::MonocularRight, right},
      {"ORM flexible right", DeviceKind::Orm, {}, EyeMode::FlexRight, left},
  };
  startSimulator({.scriptedCalibration = true});
  send("ET_CSZ 1280 1024");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim->configure([&](auto& s) {
      s.device = c.device;
      s.version = c.version;
      s.eyeMode = c.mode;
    });
    const auto values = validate(640, 512);
    ASSERT_EQ(values.size(), c.values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 0.051);
  }
  EXPECT_EQ(exchange("ET_VLX 640"), words({}));
  EXPECT_EQ(exchange("ET_VLX x y"), words({}));
}

TEST_F(Calibration, FivePointsAcceptedByThemselvesInOrder) {
  startSimulator();
  const auto seen = autoCalibrate(5);
  const std::vector<std::string> expected = {
      "ET_CAL 5", "ET_PNT 1", "ET_PNT 2", "ET_PNT 3", "ET_PNT 4", "ET_PNT 5",
      "ET_CHG 1", "ET_ACC",   "ET_CHG 2", "ET_ACC",   "ET_CHG 3", "ET_ACC",
      "ET_CHG 4", "ET_ACC",   "ET_CHG 5", "ET_ACC",   "ET_CSP 5", "ET_FIN"};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_TRUE(startsWith(seen[i], expected[i])) << seen[i];
  // The calibration's error at its points is the residual it leaves.
  const auto result = splitTokens(seen[16]);
  ASSERT_EQ(result.size(), 4u);
  for (const std::size_t eye : {2u, 3u}) {
    EXPECT_GT(std::stod(result[eye]), 0.2);
    EXPECT_LT(std::stod(result[eye]), 0.8);
  }
}

TEST_F(Calibration, TheScriptedPersonNeverFixatesAPoint) {
  startSimulator({.scriptedCalibration = true});
  EXPECT_EQ(exchange("ET_CPA 3 1"), words({"ET_CPA 3 1"}));
  ASSERT_EQ(exchange("ET_CAL 1").back(), "ET_CHG 1");
  EXPECT_FALSE(client.receiveWord("ET_ACC", 1500ms));  // three times the fast accept time
  EXPECT_EQ(exchange("ET_ACC"), words({"ET_ACC", "ET_CSP 1 0.500 0.500", "ET_FIN"}));
}

TEST_F(Calibration, ThePersonLooksAtThePointBeingCalibrated) {
  startSimulator({.gazeError = GazeError::none()});
  send("ET_CSZ 1280 1024");
  EXPECT_EQ(exchange("ET_CPA 2 0"), words({"ET_CPA 2 0"}));
  ASSERT_EQ(exchange("ET_CAL 5").back(), "ET_CHG 1");
  ASSERT_EQ(exchange("ET_ACC"), words({"ET_ACC", "ET_CHG 2"}));  // (128, 102)
  client.collect(400ms);                                         // the saccade and the settling
  send("ET_FRM \"%SX %SY\"");
  send("ET_STR");
  sync();
  client.drain();
  const auto sample = client.receiveWord("ET_SPL", 1000ms);
  ASSERT_TRUE(sample);
  const auto tokens = splitTokens(sample->text);
  ASSERT_EQ(tokens.size(), 5u);  // both eyes: x left, right, y left, right
  for (const std::size_t i : {1u, 2u}) EXPECT_NEAR(std::stod(tokens[i]), 128.0, 40.0);
  for (const std::size_t i : {3u, 4u}) EXPECT_NEAR(std::stod(tokens[i]), 102.0, 40.0);
}

TEST_F(Calibration, ValidatesSeveralTimesBetterAfterACalibration) {
  startSimulator();
  send("ET_CSZ 1280 1024");
  const double before = meanDeviation();
  autoCalibrate(5);
  const double after = meanDeviation();
  EXPECT_GT(before, 2.0);
  EXPECT_GT(after, 0.1);
  EXPECT_LT(after, 0.8);
  EXPECT_GT(before, 3.0 * after) << before << " then " << after;
}

TEST_F(Calibration, PointsThePersonDidNotLookAtGiveAPoorCalibration) {
  startSimulator();
  send("ET_CSZ 1280 1024");
  sim->setGazePath({{60s, 200, 900}});  // stares at one place
  autoCalibrate(5);
  EXPECT_GT(meanDeviation(), 3.0);
}

TEST_F(Calibration, SavedCalibrationLoadsBackAfterAnother) {
  TemporaryFolder data;
  startSimulator({.dataDirectory = data.path(), .scriptedCalibration = true});
  send("ET_CSZ 1280 1024");
  EXPECT_EQ(exchange("ET_LOC none.cal"), words({}));  // missing
  ASSERT_EQ(exchange("ET_CAL 1").back(), "ET_CHG 1");
  ASSERT_EQ(exchange("ET_ACC").back(), "ET_FIN");
  const auto calibrated = validate(640, 512);
  ASSERT_EQ(calibrated.size(), 8u);
  EXPECT_NEAR(calibrated[2], 0.4, 0.001);
  EXPECT_NEAR(calibrated[3], 0.3, 0.001);
  EXPECT_EQ(exchange("ET_SAC anna.cal"), words({"ET_SAC"}));
  EXPECT_TRUE(std::filesystem::is_regular_file(data.path() / "anna.cal"));

  ASSERT_EQ(exchange("ET_CAL 0").back(), "ET_FIN");  // back to the uncalibrated tracker
  EXPECT_NEAR(validate(640, 512)[2], 2.5, 0.001);
  EXPECT_EQ(exchange("ET_LOC anna.cal"), words({"ET_LOC"}));
  EXPECT_EQ(validate(640, 512), calibrated);

  for (const char* refused : {"ET_SAC ../anna.cal", "ET_SAC", "ET_LOC ../anna.cal", "ET_LOC"}) {
    EXPECT_EQ(exchange(refused), words({})) << refused;
  }
  std::ofstream(data.path() / "broken.cal") << "## TIRAVO-SIM CALIBRATION 1\nleft 1 0 1\n";
  EXPECT_EQ(exchange("ET_LOC broken.cal"), words({}));
}

TEST_F(Calibration, NoDataFolderSavesNothing) {
  startSimulator({.scriptedCalibration = true});
  EXPECT_EQ(exchange("ET_SAC anna.cal"), words({}));
}

}  // namespace
}  // namespace tiravo::sim::test
