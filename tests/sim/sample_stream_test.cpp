// The "ET_SPL" stream: field order, eye indicator, validity and scaling by
// server version, pausing.
#include <cmath>

#include "raw_udp_client.h"

namespace tiravo::sim::test {
namespace {

class SampleStream : public SimulatorTest {
 protected:
  // Requests the fields, starts the stream and returns the tokens of one sample.
  std::vector<std::string> sampleFor(std::string_view fieldList) {
    send("ET_FRM \"" + std::string(fieldList) + "\"");
    send("ET_STR");
    sync();
    client.drain();  // samples of the previous format may still be queued
    const auto sample = client.receiveWord("ET_SPL", 1000ms);
    if (!sample) return {};
    return splitTokens(sample->text);
  }
};

constexpr std::string_view kLynFields = "%TU %ET %SX %SY %DX %DY %EX %EY %EZ %PX %PY %PD";

TEST_F(SampleStream, NoSamplesBeforeTheStreamStarts) {
  startSimulator();
  send("ET_FRM \"%TU %ET\"");
  sync();
  EXPECT_FALSE(client.receiveWord("ET_SPL", 200ms));
}

TEST_F(SampleStream, FieldsFollowTheRequestedOrder) {
  startSimulator();
  // A deliberately unusual order: the pupil data first, the time last.
  const auto tokens = sampleFor("%PD %SX %ET %EZ %TU");
  // word, PD (left, right, validity), SX (left, right), ET, EZ (left, right), TU
  ASSERT_EQ(tokens.size(), 10u);
  EXPECT_EQ(tokens[0], "ET_SPL");
  EXPECT_GT(std::stod(tokens[1]), 1.0);  // pupil diameters in millimetres
  EXPECT_LT(std::stod(tokens[1]), 9.0);
  EXPECT_EQ(tokens[3], "3");             // both eyes valid
  EXPECT_GE(std::stod(tokens[4]), 0.0);  // gaze x on the screen
  EXPECT_LE(std::stod(tokens[5]), 1920.0);
  EXPECT_EQ(tokens[6], "b");
  EXPECT_NEAR(std::stod(tokens[7]), 650.0, 150.0);  // distance in millimetres
  const auto nowUs =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
          .count();
  EXPECT_NEAR(static_cast<double>(std::stoll(tokens[9])), static_cast<double>(nowUs), 1e6);
}

struct EyeCase {
  const char* name;
  const char* modeCommand;
  ServerVersion version;
  char indicator;
  std::size_t tokenCount;  // of the full LYN field list, word included
  const char* validity;
};

class SampleEyes : public SampleStream, public ::testing::WithParamInterface<EyeCase> {};

TEST_P(SampleEyes, CarryTheEyesOfTheModeWithTheirValidity) {
  const EyeCase& eye = GetParam();
  SimulatorConfig config;
  config.version = eye.version;
  startSimulator(config);
  ASSERT_TRUE(ask(eye.modeCommand, "ET_BIN"));
  const auto tokens = sampleFor(kLynFields);
  ASSERT_EQ(tokens.size(), eye.tokenCount);
  EXPECT_EQ(tokens[2], std::string(1, eye.indicator));
  EXPECT_EQ(tokens.back(), eye.validity);
}

// Per-eye fields carry one value for 'l' and 'r' samples and two for 'b';
// the pupil positions come only with 'b'; "%PD" is always three tokens.
INSTANTIATE_TEST_SUITE_P(
    Modes, SampleEyes,
    ::testing::Values(
        EyeCase{"Binocular", "ET_BIN BINOCULAR", {2, 11, 3}, 'b', 1 + 2 + 2 * 7 + 4 + 3, "3"},
        EyeCase{"LeftEye", "ET_BIN MONOCULAR LEFT", {2, 11, 3}, 'l', 1 + 2 + 7 + 3, "1"},
        EyeCase{"RightEye", "ET_BIN MONOCULAR RIGHT", {2, 11, 3}, 'r', 1 + 2 + 7 + 3, "2"},
        EyeCase{
            "OldServerBinocular", "ET_BIN BINOCULAR", {2, 10, 3}, 'b', 1 + 2 + 2 * 7 + 4 + 3, "1"},
        EyeCase{
            "OldServerRightEye", "ET_BIN MONOCULAR RIGHT", {2, 10, 3}, 'r', 1 + 2 + 7 + 3, "1"}),
    [](const ::testing::TestParamInfo<EyeCase>& param) { return std::string(param.param.name); });

TEST_F(SampleStream, PupilPositionsAreCameraPixelsOrTimes32ForOldServers) {
  for (const ServerVersion version : {ServerVersion{2, 10, 0}, ServerVersion{2, 9, 9}}) {
    startSimulator({.version = version});
    const auto tokens = sampleFor("%TU %ET %PX %PY");
    ASSERT_EQ(tokens.size(), 7u);
    const double scale = version.atLeast(2, 10, 0) ? 1.0 : 32.0;
    for (std::size_t i = 3; i < 7; ++i) {
      const double pixels = std::stod(tokens[i]) / scale;
      EXPECT_GT(pixels, 0.0) << version.text();
      EXPECT_LT(pixels, 1280.0) << version.text();
    }
    sim.reset();
  }
}

// The camera faces the user: the user's left eye is on the right of its
// picture, and a head moved to the user's right moves both pupils left. A
// LYN OEM server from 2.10.0 on delivers its pictures mirrored.
TEST_F(SampleStream, PupilPositionsFollowTheHeadAsTheCameraSeesIt) {
  struct Pupils {
    double left;
    double right;
    double distance;
  };
  const auto pupilsAt = [&](HeadPosition head) {
    sim->configure([&](auto& s) { s.headPosition = head; });
    const auto tokens = sampleFor("%PX %EZ");  // left x, right x, left z, right z
    EXPECT_EQ(tokens.size(), 5u);
    if (tokens.size() != 5u) return Pupils{};
    return Pupils{std::stod(tokens[1]), std::stod(tokens[2]), std::stod(tokens[3])};
  };
  startSimulator();
  const Pupils centred = pupilsAt({0.0, 0.0, 650.0});
  EXPECT_GT(centred.left, 640.0);
  EXPECT_LT(centred.right, 640.0);
  EXPECT_EQ(centred.distance, 650.0);
  const Pupils moved = pupilsAt({50.0, 0.0, 700.0});
  EXPECT_LT(moved.left, centred.left - 150.0);
  EXPECT_LT(moved.right, centred.right - 150.0);
  EXPECT_EQ(moved.distance, 700.0);
  sim.reset();

  startSimulator({.device = DeviceKind::LynOem, .version = {2, 10, 0}});
  const Pupils oem = pupilsAt({0.0, 0.0, 650.0});
  EXPECT_LT(oem.left, 640.0);
  EXPECT_GT(oem.right, 640.0);
}

TEST_F(SampleStream, SceneCameraTrackersSendThePlaneNumber) {
  startSimulator({.device = DeviceKind::Orm});
  const auto tokens = sampleFor("%TU %ET %SX %SY %DX %DY %IP");
  ASSERT_EQ(tokens.size(), 1u + 2 + 4 * 2 + 1);
  EXPECT_EQ(tokens.back(), "1");
}

TEST_F(SampleStream, TimestampsAdvanceByThePeriod) {
  startSimulator({.sampleRate = 500});
  sampleFor("%TU %ET");
  std::vector<long long> times;
  for (int i = 0; i < 20; ++i) {
    const auto sample = client.receiveWord("ET_SPL", 1000ms);
    ASSERT_TRUE(sample);
    times.push_back(std::stoll(splitTokens(sample->text)[1]));
  }
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 2000);
}

TEST_F(SampleStream, TimestampsFollowTheSkewedServerClock) {
  // A server clock 3 s behind that runs 100 millionths fast.
  startSimulator({.clockSkew = {std::chrono::seconds(-3), 100.0}});
  const Clock::time_point madeBefore = Clock::now();
  const auto tokens = sampleFor("%TU %ET");
  ASSERT_FALSE(tokens.empty());
  const auto received = Clock::now();
  const double stamp = std::stod(tokens[1]);
  // The stamp is the time of a frame made between the request and its
  // arrival here. A busy machine makes a frame late, up to a fifth of a
  // second after its time (later, the frame clock starts a new schedule),
  // and the frame keeps its time.
  EXPECT_GE(stamp, static_cast<double>(sim->serverTimeAt(madeBefore - 250ms)));
  EXPECT_LE(stamp, static_cast<double>(sim->serverTimeAt(received)));
  const auto steadyUs = [](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
  };
  EXPECT_NEAR(static_cast<double>(sim->serverTimeAt(received) - steadyUs(received)), -3e6, 1e3);
  // Ten seconds of steady time are ten seconds and a millisecond of server time.
  EXPECT_EQ(sim->serverTimeAt(received + std::chrono::seconds(10)) - sim->serverTimeAt(received),
            10'001'000);
  // Period after period the stamps gain the drift: 2 ms become 2.0002 ms.
  std::vector<double> times;
  for (int i = 0; i < 11; ++i) {
    const auto sample = client.receiveWord("ET_SPL", 1000ms);
    ASSERT_TRUE(sample);
    times.push_back(std::stod(splitTokens(sample->text)[1]));
  }
  EXPECT_NEAR(times.back() - times.front(), 20'002.0, 1.0);
}

TEST_F(SampleStream, GazeNoiseHasTheGivenStandardDeviationOnEachValue) {
  constexpr double kSigma = 2.0;
  startSimulator({.gazeError = GazeError::none(), .gazeNoisePixels = kSigma});
  sim->setGazePath({{std::chrono::seconds(30), 800.0, 500.0}});
  sampleFor("%TU %ET %SX %SY");
  // "ET_SPL t b xl xr yl yr": 400 samples, 1600 values around the path's point.
  double sum = 0.0;
  double sumOfSquares = 0.0;
  int values = 0;
  for (int i = 0; i < 400; ++i) {
    const auto sample = client.receiveWord("ET_SPL", 1000ms);
    ASSERT_TRUE(sample);
    const auto fields = splitTokens(sample->text);
    ASSERT_EQ(fields.size(), 7u);
    for (int field = 3; field < 7; ++field) {
      const double deviation = std::stod(fields[field]) - (field < 5 ? 800.0 : 500.0);
      sum += deviation;
      sumOfSquares += deviation * deviation;
      ++values;
    }
  }
  const double mean = sum / values;
  EXPECT_NEAR(mean, 0.0, 0.2);
  EXPECT_NEAR(std::sqrt(sumOfSquares / values - mean * mean), kSigma, 0.1 * kSigma);
}

TEST_F(SampleStream, PausedTrackingSendsNoSamplesUntilItRuns) {
  startSimulator();
  sampleFor("%TU %ET");
  ASSERT_EQ(ask("ET_GST PAUSE", "ET_GST"), "ET_GST PAUSE");
  EXPECT_TRUE(client.waitForQuiet("ET_SPL"));
  ASSERT_EQ(ask("ET_GST RUN", "ET_GST"), "ET_GST RUN");
  EXPECT_TRUE(client.receiveWord("ET_SPL", 500ms));
  send("ET_EST");
  sync();
  EXPECT_TRUE(client.waitForQuiet("ET_SPL"));
}

TEST_F(SampleStream, AnInvalidFieldListKeepsTheFormat) {
  startSimulator();
  sampleFor("%TU %ET");
  const auto tokens = sampleFor("%TU %XX");
  EXPECT_EQ(tokens.size(), 3u);
}

// The rate holds over seconds: the frame clock works to absolute deadlines,
// so a slow frame or a busy machine does not make it drift.
class SampleStreamTiming : public SampleStream {};

TEST_F(SampleStreamTiming, RateHoldsWithinOnePercentAt1000Hz) {
  startSimulator({.sampleRate = 1000});
  sampleFor("%TU %ET %SX %SY %DX %DY");
  client.collect(200ms);  // settle
  const auto samples = client.collect(3000ms);
  ASSERT_GT(samples.size(), 100u);
  const double seconds =
      std::chrono::duration<double>(samples.back().arrival - samples.front().arrival).count();
  const double rate = static_cast<double>(samples.size() - 1) / seconds;
  EXPECT_NEAR(rate, 1000.0, 10.0);
  EXPECT_NEAR(static_cast<double>(samples.size()), 3000.0, 30.0);
  const long long first = std::stoll(splitTokens(samples.front().text)[1]);
  const long long last = std::stoll(splitTokens(samples.back().text)[1]);
  EXPECT_EQ(last - first, static_cast<long long>(samples.size() - 1) * 1000);
}

}  // namespace
}  // namespace tiravo::sim::test
