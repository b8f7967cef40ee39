// Pictures from the DLL under Wine. Eye pictures: Base64 ones decode
// everywhere; JPEG ones (LYN OEM trackers) through the DLL's libjpeg-turbo,
// and where a build has no JPEG decoder they are dropped and logged. Scene
// frames: JPEG (ORM) and H.264 (NOX) through the DLL's libjpeg-turbo and
// FFmpeg, each compared with the frame that the simulator's camera filmed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "eventually.h"
#include "log_file.h"
#include "native_simulator.h"
#include "picture_checks.h"
#include "tiravo/sim/scene_camera.h"

namespace tiravo::test {
namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// A picture as a callback got it, copied out of the library's buffer.
struct Picture {
  int width = 0;
  int height = 0;
  int size = 0;
  std::vector<unsigned char> bytes;
};

// The first pictures a callback got; later ones are not kept.
struct PictureLog {
  static constexpr std::size_t kKept = 12;
  std::mutex lock;
  std::vector<Picture> pictures;
  int seen = 0;

  void Keep(const ImageStruct& image) {
    std::lock_guard guard(lock);
    ++seen;
    if (pictures.size() >= kKept) return;
    Picture picture{image.imageWidth, image.imageHeight, image.imageSize, {}};
    if (image.imageBuffer != nullptr && image.imageSize > 0) {
      picture.bytes.assign(image.imageBuffer, image.imageBuffer + image.imageSize);
    }
    pictures.push_back(std::move(picture));
  }
  std::vector<Picture> Kept() {
    std::lock_guard guard(lock);
    return pictures;
  }
  int Seen() {
    std::lock_guard guard(lock);
    return seen;
  }
  void Clear() {
    std::lock_guard guard(lock);
    pictures.clear();
    seen = 0;
  }
};
PictureLog& Log() {
  static PictureLog log;
  return log;
}

void TR_API KeepPicture(ImageStruct image) { Log().Keep(image); }

bool WaitForPictures(std::size_t count) {
  return Eventually([&] { return Log().Kept().size() >= count; }, seconds(20));
}

// Every kept eye picture is a whole 320 x 240 grey picture; in those with
// both eyes open each half shows a pupil: a small dark spot, not a dark or
// garbled picture.
void ExpectEyePicturesWithPupils() {
  int withPupils = 0;
  const std::vector<Picture> pictures = Log().Kept();
  for (const Picture& picture : pictures) {
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    ASSERT_EQ(picture.size, 320 * 240);
    ASSERT_EQ(picture.bytes.size(), 76800u);
    const auto left = DarkestSpot(picture.bytes.data(), 320, 240, false);
    const auto right = DarkestSpot(picture.bytes.data(), 320, 240, true);
    if (!left || !right) continue;  // a blink
    const auto isPupil = [](const DarkSpot& spot) {
      return spot.pixels >= 4 && spot.pixels < 160 * 240 / 20;
    };
    EXPECT_TRUE(isPupil(*left)) << left->pixels << " dark pixels in the left half";
    EXPECT_TRUE(isPupil(*right)) << right->pixels << " dark pixels in the right half";
    ++withPupils;
  }
  EXPECT_GT(withPupils, 0) << "of " << pictures.size() << " pictures";
}

class WindowsEyePictures : public NativeSimulatorTest {
 protected:
  void SetUp() override { Log().Clear(); }
  void TearDown() override {
    tr_SetEyeImageCallback(nullptr);
    NativeSimulatorTest::TearDown();
    tr_SetLogger(0, logFile_.c_str());
  }

  SharedTempDir dir_;
  std::string logFile_ = dir_.windowsPath() + "\\pictures.log";
};

TEST_F(WindowsEyePictures, Base64PicturesReachTheCallbackWhole) {
  StartSimulator({"--device", "LYN", "--server-version", "2.11.3"});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  tr_SetEyeImageCallback(KeepPicture);
  ASSERT_TRUE(WaitForPictures(PictureLog::kKept));
  ExpectEyePicturesWithPupils();
}

TEST_F(WindowsEyePictures, JpegPicturesDecodeOnlyWithAJpegDecoder) {
  ASSERT_EQ(tr_SetLogger(1, logFile_.c_str()), RC_SUCCESS);
  StartSimulator({"--device", "LYN_OEM", "--server-version", "2.9.15"});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  tr_SetEyeImageCallback(KeepPicture);
#ifdef TIRAVO_HAVE_TURBOJPEG
  ASSERT_TRUE(WaitForPictures(PictureLog::kKept));
  ExpectEyePicturesWithPupils();
#else
  const char* dropped = "eye picture dropped: no JPEG decoder in this build";
  EXPECT_TRUE(Eventually([&] { return LogContains(logFile_, dropped); }, seconds(10)));
  EXPECT_EQ(Log().Seen(), 0) << "no made-up picture";
#endif
}

// A scene camera of the simulator's: its device, and the frames it films.
struct SceneCamera {
  const char* device;
  int width;
  int height;
  bool decodable;  // the DLL has the decoder of its stream
};
void PrintTo(const SceneCamera& camera, std::ostream* out) { *out << camera.device; }

class WindowsSceneFrames : public NativeSimulatorTest,
                           public ::testing::WithParamInterface<SceneCamera> {
 protected:
  void SetUp() override { Log().Clear(); }
  void TearDown() override {
    tr_SetSceneVideoCallback(nullptr);
    NativeSimulatorTest::TearDown();
  }
};

// The camera's frames are numbered from its stream's start at 25 a second;
// a decoded frame is close to the source of one number filmed since the
// connect (the pan moves 3 pixels a frame, so neighbours differ), and no
// further off than the encoders' losses.
TEST_P(WindowsSceneFrames, DecodeToFramesTheCameraFilmed) {
  const SceneCamera& camera = GetParam();
  if (!camera.decodable) GTEST_SKIP() << "this DLL was built without the decoder";
  StartSimulator({"--device", camera.device, "--scene-rate", "25"});
  // Set before the connect, the callback adds no second start of the
  // stream, so the frame numbers only rise.
  tr_SetSceneVideoCallback(KeepPicture);
  const Clock::time_point connected = Clock::now();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_TRUE(WaitForPictures(3));
  tr_SetSceneVideoCallback(nullptr);
  const double elapsed = std::chrono::duration<double>(Clock::now() - connected).count();
  const int lastNumber = static_cast<int>(elapsed * 25.0 * 1.5) + 25;

  const std::vector<Picture> pictures = Log().Kept();
  for (const Picture& picture : pictures) {
    ASSERT_EQ(picture.width, camera.width);
    ASSERT_EQ(picture.height, camera.height);
    ASSERT_EQ(picture.size, camera.width * camera.height * 3);
    ASSERT_EQ(picture.bytes.size(), static_cast<std::size_t>(picture.size));
  }
  // Each candidate source is drawn once and compared with every picture.
  std::vector<double> best(pictures.size(), 0.0);
  std::vector<int> match(pictures.size(), -1);
  std::vector<std::uint8_t> source;
  for (int number = 0; number <= lastNumber; ++number) {
    sim::DrawScene(number, 25, camera.width, camera.height, source);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const double psnr = SampledPsnr(pictures[i].bytes.data(), source);
      if (psnr > best[i]) {
        best[i] = psnr;
        match[i] = number;
      }
    }
  }
  int lastMatch = -1;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_GT(best[i], 30.0) << "dB against frame " << match[i];
    EXPECT_GT(match[i], lastMatch) << "frames in order";
    lastMatch = match[i];
  }
}

#ifdef TIRAVO_HAVE_TURBOJPEG
constexpr bool kJpeg = true;
#else
constexpr bool kJpeg = false;
#endif
#ifdef TIRAVO_HAVE_FFMPEG
constexpr bool kH264 = true;
#else
constexpr bool kH264 = false;
#endif

INSTANTIATE_TEST_SUITE_P(Cameras, WindowsSceneFrames,
                         ::testing::Values(SceneCamera{"ORM", 640, 480, kJpeg},
                                           SceneCamera{"NOX", 1280, 960, kH264}),
                         [](const auto& camera) { return std::string(camera.param.device); });

}  // namespace
}  // namespace tiravo::test
