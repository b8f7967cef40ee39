// Eye images end to end: the library connected to the simulator's eye
// camera, pictures through the callback and the getter, the stream's
// commands, Base64 and JPEG servers alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "picture_checks.h"
#include "eventually.h"
#include "simulator_fixture.h"
#include "text_files.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct ReceivedPicture {
  Clock::time_point arrival;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> grey;
};

// What the callbacks of a test got.
struct CallbackLog {
  std::mutex lock;
  std::vector<ReceivedPicture> pictures;
  int secondCalls = 0;
};
CallbackLog& Log() {
  static CallbackLog log;
  return log;
}

void TR_API KeepPicture(ImageStruct image) {
  ReceivedPicture picture{Clock::now(), image.imageWidth, image.imageHeight, {}};
  if (image.imageBuffer != nullptr && image.imageSize > 0) {
    picture.grey.assign(image.imageBuffer, image.imageBuffer + image.imageSize);
  }
  std::lock_guard guard(Log().lock);
  Log().pictures.push_back(std::move(picture));
}

void TR_API CountSecond(ImageStruct) {
  std::lock_guard guard(Log().lock);
  ++Log().secondCalls;
}

// The pupils of the sample that came just before a picture's header, as
// the simulator sent them: camera pixels, left then right.
struct SentPupils {
  Clock::time_point sent;
  double leftX, leftY, rightX, rightY;
};

// The centre of the darkest pixels of one half of the picture: the pupil of
// that eye; nothing for a closed eye.
std::optional<std::pair<double, double>> DarkestBlob(const ReceivedPicture& picture,
                                                     bool rightHalf) {
  const auto spot = DarkestSpot(picture.grey.data(), picture.width, picture.height, rightHalf);
  if (!spot) return std::nullopt;
  return std::pair{spot->x, spot->y};
}

class EyeImagesTest : public SimulatorTest {
 protected:
  void SetUp() override {
    std::lock_guard guard(Log().lock);
    Log().pictures.clear();
    Log().secondCalls = 0;
  }

  void StartTracker(sim::DeviceKind kind, sim::ServerVersion version) {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.device = kind;
    config.version = version;
    StartSimulator(config);
    // Servers before 2.10.0 send the pupil positions times 32.
    const double wire = version.atLeast(2, 10, 0) ? 1.0 : 32.0;
    simulator().setSendObserver([this, wire](std::string_view datagram) {
      if (datagram.starts_with("ET_SPL")) {
        const std::vector<std::string> t = SplitTokens(datagram);
        if (t.size() >= 21 && t[2] == "b") {
          std::lock_guard guard(sentLock_);
          lastSample_ = SentPupils{Clock::now(), std::stod(t[17]) / wire, std::stod(t[19]) / wire,
                                   std::stod(t[18]) / wire, std::stod(t[20]) / wire};
        }
      } else if (datagram.starts_with("ET_IMG")) {
        std::lock_guard guard(sentLock_);
        if (lastSample_) {
          lastSample_->sent = Clock::now();
          sent_.push_back(*lastSample_);
        }
      }
    });
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  std::vector<ReceivedPicture> Pictures() {
    std::lock_guard guard(Log().lock);
    return Log().pictures;
  }

  bool WaitForPictures(std::size_t count, std::chrono::milliseconds limit = 5s) {
    return Eventually([&] { return Pictures().size() >= count; }, limit, 5ms);
  }

  // The pupils sent with the picture headers of the last 200 ms before
  // `arrival`, newest first: a picture is one of these (a slow run may
  // deliver it after the next header went out).
  std::vector<SentPupils> SentBefore(Clock::time_point arrival) {
    std::lock_guard guard(sentLock_);
    std::vector<SentPupils> found;
    for (const SentPupils& s : sent_) {
      if (s.sent <= arrival && arrival - s.sent < 200ms) found.insert(found.begin(), s);
    }
    return found;
  }

  // Every picture's open eyes have their darkest blob within a pixel and a
  // half of the pupils of the sample it was made with, scaled from the
  // 1280 x 1024 camera to the 320 x 240 picture.
  void ExpectPupilsFollowTheSamples(const std::vector<ReceivedPicture>& pictures) {
    int eyesSeen = 0;
    for (const ReceivedPicture& picture : pictures) {
      ASSERT_EQ(picture.width, 320);
      ASSERT_EQ(picture.height, 240);
      ASSERT_EQ(picture.grey.size(), 76800u);
      const auto inLeftHalf = DarkestBlob(picture, false);
      const auto inRightHalf = DarkestBlob(picture, true);
      if (!inLeftHalf || !inRightHalf) continue;  // a blink
      eyesSeen += 2;
      // The camera faces the user, so the user's left eye shows in the
      // right half unless the server mirrors its pictures: the sample says.
      const auto offBy = [&](const SentPupils& sent) {
        const bool mirrored = sent.leftX < sent.rightX;
        const auto& left = mirrored ? inLeftHalf : inRightHalf;
        const auto& right = mirrored ? inRightHalf : inLeftHalf;
        return std::max({std::abs(left->first - sent.leftX * 320.0 / 1280.0),
                         std::abs(left->second - sent.leftY * 240.0 / 1024.0),
                         std::abs(right->first - sent.rightX * 320.0 / 1280.0),
                         std::abs(right->second - sent.rightY * 240.0 / 1024.0)});
      };
      double best = 1e9;
      for (const SentPupils& sent : SentBefore(picture.arrival)) best = std::min(best, offBy(sent));
      EXPECT_LT(best, 1.5) << "pixels from the pupils of the nearest sample";
    }
    EXPECT_GT(eyesSeen, 0);
  }

 private:
  std::mutex sentLock_;
  std::optional<SentPupils> lastSample_;
  std::vector<SentPupils> sent_;
};

TEST_F(EyeImagesTest, TheCallbackGetsPicturesWhosePupilsAreTheSamples) {
  StartTracker(sim::DeviceKind::Lyn, {2, 11, 3});
  tr_SetEyeImageCallback(KeepPicture);
  ASSERT_TRUE(simulator().waitForCommand("ET_SIM", 2s));
  ASSERT_TRUE(WaitForPictures(8));
  ExpectPupilsFollowTheSamples(Pictures());
}

TEST_F(EyeImagesTest, AJpegServersPicturesDecodeAsWell) {
  StartTracker(sim::DeviceKind::LynOem, {2, 9, 15});
  tr_SetEyeImageCallback(KeepPicture);
  ASSERT_TRUE(WaitForPictures(8));
  ExpectPupilsFollowTheSamples(Pictures());
}

TEST_F(EyeImagesTest, AnOldServersPicturesOfTheTableSize) {
  StartTracker(sim::DeviceKind::Quova, {2, 7, 12});
  tr_SetEyeImageCallback(KeepPicture);
  ASSERT_TRUE(WaitForPictures(3));
  for (const ReceivedPicture& picture : Pictures()) EXPECT_EQ(picture.grey.size(), 76800u);
}

TEST_F(EyeImagesTest, TimingTheCallbackFollowsTheSimulatorsRate) {
  StartTracker(sim::DeviceKind::Lyn, {2, 11, 3});
  tr_SetEyeImageCallback(KeepPicture);
  ASSERT_TRUE(WaitForPictures(1));
  for (double rate : {25.0, 40.0}) {
    simulator().configure([&](auto& s) { s.eyeImageRate = rate; });
    std::this_thread::sleep_for(200ms);
    const std::size_t before = Pictures().size();
    std::this_thread::sleep_for(2s);
    const double got = static_cast<double>(Pictures().size() - before) / 2.0;
    EXPECT_NEAR(got, rate, rate * 0.15) << "pictures a second";
  }
}

TEST_F(EyeImagesTest, ASecondCallbackKeepsTheFirstAndRemovingStopsTheCalls) {
  StartTracker(sim::DeviceKind::Lyn, {2, 11, 3});
  tr_SetEyeImageCallback(KeepPicture);
  tr_SetEyeImageCallback(CountSecond);
  ASSERT_TRUE(WaitForPictures(3));
  {
    std::lock_guard guard(Log().lock);
    EXPECT_EQ(Log().secondCalls, 0);
  }
  tr_SetEyeImageCallback(nullptr);
  const std::size_t after = Pictures().size();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Pictures().size(), after);
}

TEST_F(EyeImagesTest, TheGetterPollsTheNewestPicture) {
  StartTracker(sim::DeviceKind::Lyn, {2, 11, 3});
  ImageStruct image;
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageSize, 0) << "no picture before the stream is asked for";
  ASSERT_EQ(tr_Log("ENABLE API FUNCTIONALITY: EYEIMAGE_STREAMING"), RC_SUCCESS);
  ASSERT_TRUE(simulator().waitForCommand("ET_SIM", 2s));
  const auto end = Clock::now() + 5s;
  while (image.imageSize == 0 && Clock::now() < end) {
    ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(image.imageWidth, 320);
  EXPECT_EQ(image.imageHeight, 240);
  EXPECT_EQ(image.imageSize, 76800);
  ImageStruct none;
  none.imageBuffer = image.imageBuffer;
  image.imageBuffer = nullptr;
  EXPECT_EQ(tr_GetEyeImage(&none), RC_SUCCESS);  // frees the earlier buffer
  EXPECT_EQ(tr_GetEyeImage(nullptr), RC_WRONG_PARAMETER);
  tr_Log("DISABLE API FUNCTIONALITY: EYEIMAGE_STREAMING");
  EXPECT_TRUE(simulator().waitForCommand("ET_EIM", 2s));
  tr_Disconnect();
  tr_GetEyeImage(&none);  // not connected: the record stays as it is
  EXPECT_EQ(tr_GetEyeImage(&none), RC_NOT_CONNECTED);
}

TEST_F(EyeImagesTest, CustomTrackersAndOldServersAreRefused) {
  StartTracker(sim::DeviceKind::Custom, {2, 11, 3});
  ImageStruct image;
  EXPECT_EQ(tr_GetEyeImage(&image), RC_WRONG_DEVICE);
  EXPECT_EQ(tr_ShowEyeImageMonitor(), RC_WRONG_DEVICE);
  tr_Disconnect();
  simulator().configure([](auto& s) {
    s.device = sim::DeviceKind::Lyn;
    s.version = sim::ServerVersion{1, 6, 0};
  });
  ASSERT_EQ(Connect(), RC_SUCCESS);
  EXPECT_EQ(tr_GetEyeImage(&image), RC_SERVER_VERSION_TOO_OLD);
  EXPECT_EQ(tr_ShowEyeImageMonitor(), RC_SERVER_VERSION_TOO_OLD);
}

TEST_F(EyeImagesTest, DisconnectStopsTheStream) {
  StartTracker(sim::DeviceKind::Lyn, {2, 11, 3});
  tr_SetEyeImageCallback(KeepPicture);
  ASSERT_TRUE(WaitForPictures(1));
  simulator().clearReceived();
  tr_Disconnect();
  EXPECT_TRUE(simulator().waitForCommand("ET_EIM", 2s));
}

}  // namespace
}  // namespace tiravo::test
