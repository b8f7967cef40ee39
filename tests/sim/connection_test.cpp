// The four connection questions and the serial number, for every device.
#include <algorithm>
#include <array>

#include "raw_udp_client.h"

namespace tiravo::sim::test {
namespace {

// How a client reads an "ET_INF" reply: "ser" makes it the serial reply
// (third token), a dot the version reply (second token), anything else the
// device reply, decided by the first device word it contains.
struct InfoReading {
  enum class Kind { Serial, Version, Device } kind;
  std::string value;
  int deviceKind = 0;
  int deviceSubKind = -1;
};

InfoReading readInfo(const std::string& reply) {
  const auto tokens = splitTokens(reply);
  const auto has = [&](std::string_view word) { return reply.find(word) != std::string::npos; };
  if (has("ser")) return {InfoReading::Kind::Serial, tokens.size() > 2 ? tokens[2] : ""};
  if (has(".")) return {InfoReading::Kind::Version, tokens.size() > 1 ? tokens[1] : ""};
  InfoReading device{InfoReading::Kind::Device, ""};
  if (has("LYN")) {
    device.deviceKind = has("FireWire") || !has("OEM") ? 1 : 2;
    device.deviceSubKind = has("FireWire") ? 1 : has("OEM") ? 4 : has("USB") ? 2 : 0;
  } else {
    constexpr std::array<std::pair<std::string_view, int>, 6> kWords{
        {{"Quova", 3}, {"ORM", 5}, {"NOX", 6}, {"MRI", 4}, {"MEG", 4}, {"Custom", 7}}};
    for (const auto& [word, kind] : kWords) {
      if (has(word)) {
        device.deviceKind = kind;
        break;
      }
    }
  }
  return device;
}

struct DeviceCase {
  const char* name;
  DeviceKind kind;
  LynSubKind subKind;
  int expectedKind;
  int expectedSubKind;  // -1: a client leaves it unchanged
};

class ConnectionQuestions : public SimulatorTest,
                            public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(ConnectionQuestions, AnswerAsTheDevice) {
  const DeviceCase& device = GetParam();
  SimulatorConfig config;
  config.device = device.kind;
  config.subKind = device.subKind;
  config.version = {2, 10, 4};
  config.serialNumber = "SN-4711";
  config.sampleRate = 250;
  startSimulator(config);

  EXPECT_EQ(ask("ET_PNG", "ET_PNG"), "ET_PNG");

  const auto deviceReply = ask("ET_INF dev", "ET_INF");
  ASSERT_TRUE(deviceReply);
  const InfoReading deviceReading = readInfo(*deviceReply);
  EXPECT_EQ(deviceReading.kind, InfoReading::Kind::Device) << *deviceReply;
  EXPECT_EQ(deviceReading.deviceKind, device.expectedKind) << *deviceReply;
  if (device.expectedSubKind >= 0) {
    EXPECT_EQ(deviceReading.deviceSubKind, device.expectedSubKind);
  }

  const auto versionReply = ask("ET_INF ver", "ET_INF");
  ASSERT_TRUE(versionReply);
  EXPECT_EQ(readInfo(*versionReply).kind, InfoReading::Kind::Version);
  EXPECT_EQ(readInfo(*versionReply).value, "2.10.4");

  const auto rateReply = ask("ET_SRT", "ET_SRT");
  ASSERT_TRUE(rateReply);
  EXPECT_EQ(splitTokens(*rateReply), (std::vector<std::string>{"ET_SRT", "250"}));

  const auto serialReply = ask("ET_INF SER", "ET_INF");
  ASSERT_TRUE(serialReply);
  EXPECT_EQ(readInfo(*serialReply).kind, InfoReading::Kind::Serial);
  EXPECT_EQ(readInfo(*serialReply).value, "SN-4711");
}

INSTANTIATE_TEST_SUITE_P(
    EveryDevice, ConnectionQuestions,
    ::testing::Values(DeviceCase{"LynPlain", DeviceKind::Lyn, LynSubKind::Plain, 1, 0},
                      DeviceCase{"LynFireWire", DeviceKind::Lyn, LynSubKind::FireWire, 1, 1},
                      DeviceCase{"LynUsb", DeviceKind::Lyn, LynSubKind::Usb, 1, 2},
                      DeviceCase{"LynOem", DeviceKind::LynOem, LynSubKind::Usb, 2, 4},
                      DeviceCase{"Quova", DeviceKind::Quova, LynSubKind::Usb, 3, -1},
                      DeviceCase{"Mri", DeviceKind::Mri, LynSubKind::Usb, 4, -1},
                      DeviceCase{"Meg", DeviceKind::Meg, LynSubKind::Usb, 4, -1},
                      DeviceCase{"Orm", DeviceKind::Orm, LynSubKind::Usb, 5, -1},
                      DeviceCase{"Nox", DeviceKind::Nox, LynSubKind::Usb, 6, -1},
                      DeviceCase{"Custom", DeviceKind::Custom, LynSubKind::Usb, 7, -1},
                      DeviceCase{"Unknown", DeviceKind::Unknown, LynSubKind::Usb, 0, -1}),
    [](const ::testing::TestParamInfo<DeviceCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(SimulatorTest, SettingsChangedWhileRunningAreAnsweredAtOnce) {
  startSimulator();
  sim->configure([](auto& s) {
    s.device = DeviceKind::Nox;
    s.version = ServerVersion{3, 2, 1};
    s.serialNumber = "0";
    s.sampleRate = 2000;
  });
  EXPECT_EQ(ask("ET_INF dev", "ET_INF"), "ET_INF NOX");
  EXPECT_EQ(ask("ET_INF ver", "ET_INF"), "ET_INF 3.2.1");
  EXPECT_EQ(ask("ET_INF SER", "ET_INF"), "ET_INF ser 0");
  EXPECT_EQ(ask("ET_SRT", "ET_SRT"), "ET_SRT 2000");
}

// A change of one setting leaves what a client set alone: its frame rate,
// its eye mode and its sample format.
TEST_F(SimulatorTest, AChangedSettingKeepsWhatTheClientSet) {
  startSimulator();
  ASSERT_EQ(ask("ET_SRT 250", "ET_SRT"), "ET_SRT 250");
  send("ET_BIN MONOCULAR LEFT");
  send("ET_FRM \"%TU %ET\"");
  sync();
  EXPECT_EQ(sim->settings().sampleRate, 250);
  EXPECT_EQ(sim->settings().eyeMode, EyeMode::MonocularLeft);

  sim->configure([](EngineSettings& s) { s.gazeNoisePixels = 1.5; });
  EXPECT_EQ(sim->settings().gazeNoisePixels, 1.5);
  EXPECT_EQ(ask("ET_SRT", "ET_SRT"), "ET_SRT 250");
  EXPECT_EQ(sim->settings().eyeMode, EyeMode::MonocularLeft);
  send("ET_STR");
  const auto sample = client.receiveWord("ET_SPL", 1000ms);
  ASSERT_TRUE(sample);
  EXPECT_EQ(splitTokens(sample->text).size(), 3u);  // word, %TU, %ET
}

// The front end takes its fields when it is made: configure refuses a change
// of one instead of doing nothing, and keeps every setting as it was.
TEST_F(SimulatorTest, ConfigureRefusesTheFrontEndsFields) {
  startSimulator();
  const std::uint16_t port = sim->listenPort();
  EXPECT_THROW(sim->configure([](EngineSettings& s) {
    s.serialNumber = "changed";
    s.listen = {"127.0.0.1", 1};
  }),
               std::invalid_argument);
  EXPECT_THROW(sim->configure([](EngineSettings& s) { s.sceneVideoRate = 5; }),
               std::invalid_argument);
  EXPECT_EQ(sim->settings().serialNumber, "TRV-100234");
  EXPECT_EQ(sim->listenPort(), port);
  EXPECT_EQ(ask("ET_INF SER", "ET_INF"), "ET_INF ser TRV-100234");
}

TEST_F(SimulatorTest, RepliesComeFromTheListenAddress) {
  startSimulator();
  client.send(sim->listenEndpoint(), "ET_PNG");
  const auto reply = client.receiveWord("ET_PNG", 1000ms);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->source, sim->listenEndpoint());
  EXPECT_EQ(reply->text, "ET_PNG");  // no line feed or zero byte appended
}

TEST_F(SimulatorTest, RecordsEveryDatagramWithItsArrivalTime) {
  startSimulator();
  const auto before = Clock::now();
  send("ET_CSZ 1280 1024");
  sync();
  const auto received = sim->waitForCommand("ET_CSZ", 1000ms);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->bytes, "ET_CSZ 1280 1024\n");
  EXPECT_EQ(received->source, client.endpoint());
  EXPECT_GE(received->arrival, before);
  EXPECT_LE(received->arrival, Clock::now());
  EXPECT_FALSE(sim->waitForCommand("ET_REC", 50ms));
}

TEST_F(SimulatorTest, HeadBoxAndGeometryQuestionsOfALynTracker) {
  SimulatorConfig config;
  config.device = DeviceKind::LynOem;
  startSimulator(config);
  const auto headBox = ask("ET_HDR", "ET_HDR");
  ASSERT_TRUE(headBox);
  const auto limits = splitTokens(*headBox);
  ASSERT_EQ(limits.size(), 5u);
  std::vector<double> distances;
  for (std::size_t i = 1; i < limits.size(); ++i) distances.push_back(std::stod(limits[i]));
  EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end())) << *headBox;

  EXPECT_EQ(ask("ET_SRP", "ET_SRP"), "ET_SRP MONITOR_INTEGRATED");
  EXPECT_EQ(ask("ET_SRP STANDALONE LIST", "ET_SRP"), "ET_SRP MONITOR_INTEGRATED LIST 1 LYNOEM");
}

TEST_F(SimulatorTest, DeviceSettingsAreConfirmed) {
  SimulatorConfig config;
  config.version = {2, 10, 9};
  startSimulator(config);
  EXPECT_EQ(ask("ET_BIN", "ET_BIN"), "ET_BIN BINOCULAR");
  EXPECT_EQ(ask("ET_BIN MONOCULAR RIGHT", "ET_BIN"), "ET_BIN MONOCULAR RIGHT");
  EXPECT_EQ(ask("ET_BIN FLEXBINOCULAR LEFT", "ET_BIN"), "ET_BIN FLEXBINOCULAR LEFT");
  EXPECT_EQ(ask("ET_BIN FLEXBINOCULAR", "ET_BIN"), "ET_BIN FLEXBINOCULAR BOTH");
  EXPECT_EQ(ask("ET_BIN", "ET_BIN"), "ET_BIN FLEXBINOCULAR BOTH");
  EXPECT_EQ(ask("ET_PHP ON", "ET_PHP"), "ET_PHP ON");
  EXPECT_EQ(ask("ET_PHP OFF", "ET_PHP"), "ET_PHP OFF");
  EXPECT_EQ(ask("ET_PDI 3", "ET_PDI"), "ET_PDI");
  EXPECT_EQ(ask("ET_SRT 60", "ET_SRT"), "ET_SRT 60");
  EXPECT_EQ(ask("ET_SRT 0", "ET_SRT"), "ET_SRT 60");  // out of range: kept
  EXPECT_EQ(ask("ET_GST PAUSE", "ET_GST"), "ET_GST PAUSE");
  EXPECT_EQ(ask("ET_GST RUN", "ET_GST"), "ET_GST RUN");
}

TEST_F(SimulatorTest, OlderServerNamesTheFlexibleModeWithoutAnEye) {
  SimulatorConfig config;
  config.version = {2, 10, 8};
  startSimulator(config);
  EXPECT_EQ(ask("ET_BIN FLEXBINOCULAR", "ET_BIN"), "ET_BIN FLEXBINOCULAR");
}

}  // namespace
}  // namespace tiravo::sim::test
