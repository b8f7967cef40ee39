#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "raw_udp_client.h"
#include "tiravo/sim/scene_camera.h"

namespace tiravo::sim::test {
namespace {

// A frame put together from its datagrams as a receiver does: the header
// announces the size, the fragments follow.
struct ReceivedFrame {
  std::vector<std::string> header;
  std::string bytes;
};

std::vector<ReceivedFrame> Assemble(const std::vector<Datagram>& datagrams) {
  std::vector<ReceivedFrame> frames;
  std::size_t expected = 0;
  for (const auto& datagram : datagrams) {
    if (startsWith(datagram.text, "ET_SVF")) {
      frames.push_back({splitTokens(datagram.text), {}});
      expected = std::stoul(frames.back().header.at(3));
    } else if (!frames.empty() && frames.back().bytes.size() < expected) {
      frames.back().bytes += datagram.text;
    }
  }
  // The last frame may still be on its way.
  if (!frames.empty() && frames.back().bytes.size() != expected) frames.pop_back();
  return frames;
}

// How long the tests wait for frames: generous, since an encoder slowed by
// a sanitizer on a loaded machine takes a second or more for a NOX frame;
// only a failing test waits that long.
constexpr auto kFrameLimit = 30s;

class SceneVideoStream : public SimulatorTest {
 protected:
  // The observer writes into this fixture: the simulator stops first.
  void TearDown() override {
    if (sim) sim->stop();
  }
  void startCamera(DeviceKind device) {
    SimulatorConfig config;
    config.device = device;
    startSimulator(config);
    sim->setSceneFrameObserver([this](const SceneFrame& frame) {
      std::lock_guard lock(mutex_);
      sent_[frame.number] = frame.encoded;
      sentAt_[frame.number] = Clock::now();
    });
  }
  // What arrives until it holds `count` whole frames (bounded).
  std::vector<Datagram> collectFrames(std::size_t count) {
    std::vector<Datagram> datagrams;
    const auto deadline = std::chrono::steady_clock::now() + kFrameLimit;
    while (Assemble(datagrams).size() < count && std::chrono::steady_clock::now() < deadline) {
      for (Datagram& datagram : client.collect(200ms)) datagrams.push_back(std::move(datagram));
    }
    return datagrams;
  }
  std::string sent(int number) {
    std::lock_guard lock(mutex_);
    const auto found = sent_.find(number);
    return found == sent_.end() ? std::string{} : found->second;
  }
  // When the frame left the camera (just before its datagrams are sent).
  std::optional<Clock::time_point> sentAt(int number) {
    std::lock_guard lock(mutex_);
    const auto found = sentAt_.find(number);
    return found == sentAt_.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  std::mutex mutex_;
  std::map<int, std::string> sent_;
  std::map<int, Clock::time_point> sentAt_;
};

TEST_F(SceneVideoStream, NoxStreamsH264UnitsInFragmentsUntilStopped) {
  startCamera(DeviceKind::Nox);
  send("ET_SSV");
  const auto frames = Assemble(collectFrames(3));
  ASSERT_GE(frames.size(), 3u);
  for (std::size_t n = 0; n < frames.size(); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const auto& header = frames[n].header;
    ASSERT_EQ(header.size(), 6u);  // ET_SVF width height size frame word
    EXPECT_EQ(header[1], "1280");
    EXPECT_EQ(header[2], "960");
    EXPECT_EQ(header[4], std::to_string(n));  // in order, none lost
    EXPECT_EQ(frames[n].bytes, sent(static_cast<int>(n)));
  }
  // The stream starts with a key frame behind the parameter sets, over
  // several fragments.
  EXPECT_EQ(frames[0].bytes.compare(0, 5, std::string("\0\0\0\1\x27", 5)), 0);
  EXPECT_GT(frames[0].bytes.size(), 2 * kSceneFragmentBytes);

  send("ET_ESV");
  sync();
  EXPECT_TRUE(client.waitForQuiet(""));
}

TEST_F(SceneVideoStream, OrmSendsEachJpegInOneDatagram) {
  startCamera(DeviceKind::Orm);
  send("ET_SSV");
  const auto datagrams = collectFrames(2);
  const auto frames = Assemble(datagrams);
  ASSERT_GE(frames.size(), 2u);
  // Header, picture, header, picture ...
  for (std::size_t i = 0; i < datagrams.size(); ++i) {
    EXPECT_EQ(startsWith(datagrams[i].text, "ET_SVF"), i % 2 == 0) << "datagram " << i;
  }
  for (std::size_t n = 0; n < frames.size(); ++n) {
    ASSERT_EQ(frames[n].header.size(), 4u);  // ET_SVF width height size
    EXPECT_EQ(frames[n].header[1], "640");
    EXPECT_EQ(frames[n].header[2], "480");
    EXPECT_EQ(frames[n].bytes, sent(static_cast<int>(n)));
  }
  send("ET_ESV");
}

TEST_F(SceneVideoStream, ANewStartBeginsANewStream) {
  startCamera(DeviceKind::Nox);
  send("ET_SSV");
  ASSERT_TRUE(client.receiveMatching(
      [](const Datagram& d) { return startsWith(d.text, "ET_SVF 1280 960 "); }, kFrameLimit));
  send("ET_SSV");
  sync();
  // Some header after the restart names frame 0 again.
  const bool restarted =
      client
          .receiveMatching(
              [](const Datagram& d) {
                const auto tokens = splitTokens(d.text);
                return tokens.size() == 6 && tokens[0] == "ET_SVF" && tokens[4] == "0";
              },
              kFrameLimit)
          .has_value();
  EXPECT_TRUE(restarted);
  send("ET_ESV");
}

TEST_F(SceneVideoStream, TrackersWithoutSceneCameraSendNone) {
  startCamera(DeviceKind::Lyn);
  send("ET_SSV");
  sync();
  const auto datagrams = client.collect(300ms);
  for (const auto& datagram : datagrams) EXPECT_FALSE(startsWith(datagram.text, "ET_SVF"));
}

TEST_F(SceneVideoStream, RateIsSettable) {
  startCamera(DeviceKind::Orm);
  sim->setSceneVideoRate(5);
  send("ET_SSV");
  ASSERT_GE(Assemble(collectFrames(7)).size(), 7u);
  // From frame 1 to frame 6 are five periods: a second at 5 frames a second,
  // a fifth of it at the default 25. A slow machine only stretches that; a
  // sender held up catches up by at most about one period per hold-up.
  const auto first = sentAt(1);
  const auto sixth = sentAt(6);
  ASSERT_TRUE(first && sixth);
  EXPECT_GE(*sixth - *first, 500ms);
  send("ET_ESV");
}

}  // namespace
}  // namespace tiravo::sim::test
