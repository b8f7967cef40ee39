// The scene video decoders on the simulator's streams over loopback: the
// frames are put together from the datagrams as they arrive, decoded, and
// checked against the source picture that the simulator filmed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/scene_video_decoding.h"
#include "link/system_info.h"
#include "scene_frames.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;

struct AssembledFrame {
  int width = 0;
  int height = 0;
  std::string bytes;
};

// Header, then fragments until the announced size is reached.
std::vector<AssembledFrame> Assemble(const std::vector<test::ReceivedPacket>& packets) {
  std::vector<AssembledFrame> frames;
  std::size_t expected = 0;
  for (const auto& packet : packets) {
    if (packet.bytes.rfind("ET_SVF ", 0) == 0) {
      std::istringstream header(packet.bytes.substr(7));
      AssembledFrame frame;
      header >> frame.width >> frame.height >> expected;
      frames.push_back(std::move(frame));
    } else if (!frames.empty() && frames.back().bytes.size() < expected) {
      frames.back().bytes += packet.bytes;
    }
  }
  if (!frames.empty() && frames.back().bytes.size() != expected) frames.pop_back();
  return frames;
}

class SceneVideoFromSimulator : public ::testing::TestWithParam<sim::DeviceKind> {
 protected:
  // Streams until `count` frames have been filmed, then stops; the frames
  // that arrived whole, in order.
  std::vector<AssembledFrame> Stream(int count) {
    sim::SimulatorConfig config;
    config.device = GetParam();
    config.reply = sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(peer_.port())};
    sim::Simulator simulator(config);
    simulator.setSceneFrameObserver([&](const sim::SceneFrame& frame) {
      std::lock_guard lock(mutex_);
      if (static_cast<int>(sources_.size()) < count) sources_[frame.number] = frame.source;
      filmed_.notify_all();
    });
    simulator.start();
    peer_.SendTo("127.0.0.1", simulator.listenPort(), "ET_SSV\n");
    {
      std::unique_lock lock(mutex_);
      filmed_.wait_for(lock, 10s, [&] { return static_cast<int>(sources_.size()) >= count; });
    }
    peer_.SendTo("127.0.0.1", simulator.listenPort(), "ET_ESV\n");
    simulator.stop();
    peer_.WaitForCount(1u << 30, 200ms);  // the last datagrams on their way
    return Assemble(peer_.Received());
  }

  std::vector<std::uint8_t> source(int number) {
    std::lock_guard lock(mutex_);
    return sources_[number];
  }

 private:
  test::UdpPeer peer_;
  std::mutex mutex_;
  std::condition_variable filmed_;
  std::map<int, std::vector<std::uint8_t>> sources_;
};

TEST_P(SceneVideoFromSimulator, EveryFrameDecodesAtOnceAndMatchesItsSource) {
  constexpr int kFrames = 12;
  const auto frames = Stream(kFrames);
  ASSERT_GE(frames.size(), static_cast<std::size_t>(kFrames));
  const int deviceKind = GetParam() == sim::DeviceKind::Nox ? device_kind::kNox : device_kind::kOrm;
  SceneVideoDecoder decoder;
  for (int n = 0; n < kFrames; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const auto& frame = frames[static_cast<std::size_t>(n)];
    std::vector<std::uint8_t> image(static_cast<std::size_t>(frame.width) * frame.height * 3);
    ASSERT_TRUE(decoder.DecodeSceneVideo(
        deviceKind, {test::Bytes(frame.bytes), frame.width, frame.height}, image));
    // The picture of unit N is frame N's, not an earlier one's.
    const double own = test::Psnr(image, source(n));
    EXPECT_GT(own, 30.0);
    if (n > 0) {
      EXPECT_GT(own, test::Psnr(image, source(n - 1)) + 1.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Trackers, SceneVideoFromSimulator,
                         ::testing::Values(sim::DeviceKind::Nox, sim::DeviceKind::Orm),
                         [](const auto& instance) {
                           return instance.param == sim::DeviceKind::Nox ? std::string("Nox")
                                                                         : std::string("Orm");
                         });

}  // namespace
}  // namespace tiravo
