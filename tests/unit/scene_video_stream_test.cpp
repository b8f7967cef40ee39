// The scene video stream without a server: headers and fragments of the
// simulator's camera frames go through the receive loop's dispatch as
// datagrams would, the drawing thread decodes them, frames come out of the
// getter.
#include "imaging/scene_video_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "eventually.h"
#include "gaze/dispatch.h"
#include "gaze/payload_handlers.h"
#include "image_stream_fixture.h"
#include "imaging/caller_pictures.h"
#include "imaging/fragment_assembly.h"
#include "imaging/imaging_module.h"
#include "imaging/scene_video_header.h"
#include "log/api_logger.h"
#include "log_file.h"
#include "scene_frames.h"
#include "state/library_state.h"
#include "temp_dir.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

TEST(SceneVideoHeaderTest, ReadsBothFormsAndRefusesWhatNoFrameCanBe) {
  struct Case {
    std::string_view text;
    bool accepted;
  };
  const Case cases[] = {
      {"ET_SVF 1280 960 190000 0 IDR", true},  // NOX
      {"ET_SVF 640 480 30000", true},          // ORM
      {"ET_SVF 0 480 30000", false},
      {"ET_SVF 640 -480 30000", false},
      {"ET_SVF 640 480 0", false},
      {"ET_SVF 640 480 -30000", false},
      {"ET_SVF 640 480", false},  // the size is missing
      {"ET_SVF", false},
      {"ET_SVF 65536 65536 1000", false},  // width x height passes 32 bits
      {"ET_SVF 2147483647 2147483647 1000 1 P", false},
      {"ET_SVF 4096 2049 1000", false},  // more pixels than accepted
      {"ET_SVF 4096 2048 4194304", true},
      {"ET_SVF 640 480 4194305", false},  // beyond the fragment assembly's bound
      {"ET_SVF 640 480 99999999999999999999", false},
  };
  for (const Case& c : cases) {
    std::string_view reason;
    const auto header = ReadSceneVideoHeader(c.text, reason);
    EXPECT_EQ(header.has_value(), c.accepted) << c.text;
    EXPECT_EQ(reason.empty(), c.accepted) << c.text;
  }
  std::string_view reason;
  const auto nox = ReadSceneVideoHeader("ET_SVF 1280 960 120000 17 P", reason);
  ASSERT_TRUE(nox);
  EXPECT_EQ(nox->width, 1280);
  EXPECT_EQ(nox->height, 960);
  EXPECT_EQ(nox->size, 120000);
}

// A connected tracker of the given kind, scene video on, the receive loop's
// dispatch for the datagrams and the drawing thread running.
class SceneVideoStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTracker(6, 2, 11, 3);
    LibraryState& state = State();
    state.connection.Begin();
    state.switches.sceneVideoStreaming = 1;
    state.disconnectEvent.Reset();
    Module<ImagingModule>().sceneVideoDrawingThread.Start("SceneVideoDrawing",
                                                          SceneVideoDrawingThread);
  }
  void TearDown() override {
    LibraryState& state = State();
    state.disconnectEvent.Set();
    Module<ImagingModule>().sceneVideoDrawingThread.Join();
    state.disconnectEvent.Reset();
    state.connection.End();
    state.switches.sceneVideoStreaming = 0;
    state.callbacks.sceneVideo = nullptr;
    ReleaseCallerPicture(image.imageBuffer);
  }

  static void UseTracker(int kind, int major, int minor, int build) {
    test::UseTracker(kind, major, minor, build);
  }

  // The frame's datagrams as the camera sends them, but the last
  // `leaveOut` ones.
  void Send(const sim::SceneFrame& frame, std::size_t leaveOut = 0) {
    sim::SceneCamera camera(Settings());
    const std::vector<std::string> datagrams = camera.datagrams(frame);
    for (std::size_t i = 0; i + leaveOut < datagrams.size(); ++i) Dispatch(datagrams[i]);
  }

  static sim::SceneCameraSettings Settings() {
    return State().tracker.deviceKind == 5 ? sim::SceneCameraSettings::orm()
                                           : sim::SceneCameraSettings::nox();
  }

  // Polls the getter until it gives a frame of `width` (the drawing thread
  // decodes it meanwhile).
  bool GetFrame(int width) {
    return test::Eventually(
        [&] { return tr_GetSceneVideo(&image) == RC_SUCCESS && image.imageWidth == width; }, 5s);
  }

  // The frame's pixels against `source`.
  double Psnr(const Bytes& source) const {
    if (image.imageBuffer == nullptr) return 0.0;
    return test::Psnr({image.imageBuffer, static_cast<std::size_t>(image.imageSize)}, source);
  }

  test::DatagramFeed Dispatch;
  ImageStruct image;
};

TEST_F(SceneVideoStreamTest, ANoxFrameOverSeveralFragmentsCompletesWithItsLast) {
  const std::vector<sim::SceneFrame> frames = test::SceneFrames(Settings(), 2);
  ASSERT_GT(frames[0].encoded.size(), 2 * kFragmentBytes) << "a key frame: several fragments";
  ASSERT_EQ(tr_GetSceneVideo(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageBuffer, nullptr) << "no frame before any header";
  EXPECT_EQ(image.imageSize, 0);

  Send(frames[0], 1);
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(tr_GetSceneVideo(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageBuffer, nullptr) << "no frame before the last fragment";
  sim::SceneCamera camera(Settings());
  Dispatch(camera.datagrams(frames[0]).back());
  ASSERT_TRUE(GetFrame(1280));
  EXPECT_EQ(image.imageHeight, 960);
  EXPECT_EQ(image.imageSize, 1280 * 960 * 3);
  EXPECT_GT(Psnr(frames[0].source), 30.0);

  // The next frame (one fragment) replaces it.
  Send(frames[1]);
  ASSERT_TRUE(test::Eventually([&] {
    tr_GetSceneVideo(&image);
    return Psnr(frames[1].source) > Psnr(frames[0].source) + 1.0;
  }));
  EXPECT_GT(Psnr(frames[1].source), 30.0);
}

TEST_F(SceneVideoStreamTest, AnOrmFrameComesInOneDatagramOfItsExactSize) {
  UseTracker(5, 2, 11, 3);
  const sim::SceneFrame frame = test::SceneFrames(Settings(), 1)[0];
  const std::size_t size = frame.encoded.size();
  ASSERT_LT(size, kFragmentBytes);
  Dispatch("ET_SVF 640 480 " + std::to_string(size));
  EXPECT_EQ(ClassifyPayload(5, size), PayloadKind::kSceneVideo);
  EXPECT_NE(ClassifyPayload(5, size - 1), PayloadKind::kSceneVideo);
  Dispatch(frame.encoded);
  ASSERT_TRUE(GetFrame(640));
  EXPECT_EQ(image.imageHeight, 480);
  EXPECT_EQ(image.imageSize, 640 * 480 * 3);
  EXPECT_GT(Psnr(frame.source), 30.0);
}

TEST_F(SceneVideoStreamTest, FragmentsThatDoNotFitAreDroppedAndLogged) {
  test::TempDir dir;
  const std::string logPath = (dir.path() / "scene.log").string();
  ASSERT_EQ(Logger().Open(log_mask::kErrors, logPath.c_str()), RC_SUCCESS);
  // Before any header: taken as scene data, and dropped.
  EXPECT_EQ(ClassifyPayload(6, kFragmentBytes), PayloadKind::kSceneVideo);
  Dispatch(std::string(kFragmentBytes, '\x01'));
  // A full fragment that would run past a small frame.
  const std::vector<sim::SceneFrame> frames = test::SceneFrames(Settings(), 2);
  ASSERT_LT(frames[1].encoded.size(), kFragmentBytes);
  Send(frames[0]);
  ASSERT_TRUE(GetFrame(1280));
  Dispatch("ET_SVF 1280 960 " + std::to_string(frames[1].encoded.size()) + " 1 P");
  Dispatch(std::string(kFragmentBytes, '\x02'));
  Dispatch(frames[1].encoded);  // still the whole frame: it completes
  ASSERT_TRUE(test::Eventually([&] {
    tr_GetSceneVideo(&image);
    return Psnr(frames[1].source) > Psnr(frames[0].source) + 1.0;
  }));
  Logger().Close();
  EXPECT_TRUE(test::LogContains(
      logPath, "error in allocating scene video buffer: m_packetBuffer not allocated"));
  EXPECT_TRUE(test::LogContains(
      logPath, "error in allocating scene video buffer: m_packetBufferSize too small: " +
                   std::to_string(frames[1].encoded.size())));
}

TEST_F(SceneVideoStreamTest, AFrameOfAnotherSizeThanAnnouncedIsHandedOutAsDecoded) {
  test::TempDir dir;
  const std::string logPath = (dir.path() / "scene.log").string();
  ASSERT_EQ(Logger().Open(log_mask::kErrors, logPath.c_str()), RC_SUCCESS);
  const std::vector<sim::SceneFrame> frames = test::SceneFrames(Settings(), 4);
  Send(frames[0]);
  ASSERT_TRUE(GetFrame(1280));
  // Units of 1280 x 960 under headers of half the size: handed out with
  // the size they decode to, logged once.
  for (int n : {1, 2}) {
    Dispatch("ET_SVF 640 480 " + std::to_string(frames[n].encoded.size()) + " " +
             std::to_string(n) + " P");
    Dispatch(frames[n].encoded);
    ASSERT_TRUE(test::Eventually([&] {
      tr_GetSceneVideo(&image);
      return Psnr(frames[n].source) > 30.0;
    })) << n;
    EXPECT_EQ(image.imageWidth, 1280);
    EXPECT_EQ(image.imageHeight, 960);
    EXPECT_EQ(image.imageSize, 1280 * 960 * 3);
  }
  // A refused header expects nothing: the fragment after it is dropped.
  Dispatch("ET_SVF 99999 99999 1000 3 P");
  EXPECT_EQ(PendingPayloads().sceneVideoPacketSize, 0);
  Dispatch(std::string(kFragmentBytes, '\x03'));
  // The stream goes on with the next frame.
  Send(frames[3]);
  ASSERT_TRUE(test::Eventually([&] {
    tr_GetSceneVideo(&image);
    return Psnr(frames[3].source) > 30.0;
  }));
  Logger().Close();
  const std::vector<std::string> texts = test::ReadLogTexts(logPath);
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "DecodeH264Buffer: decoded picture of 1280 x 960, announced 640 x 480: "
                       "handed out as decoded"),
            1);
}

// The stream's decoder writes to the library's logger, its debug lines
// while the decoder's category is on: switched at run time, between frames.
TEST_F(SceneVideoStreamTest, TheDecoderCategorySwitchesTheDecodersDebugLinesBetweenFrames) {
  test::TempDir dir;
  const std::string logPath = (dir.path() / "scene.log").string();
  // The category's unit dump goes to the working folder.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  ASSERT_EQ(Logger().Open(log_mask::kErrors, logPath.c_str()), RC_SUCCESS);
  DebugFlag& category = Logger().categories().sceneVideoDecoder;
  const std::vector<sim::SceneFrame> frames = test::SceneFrames(Settings(), 3);
  for (int n : {0, 1, 2}) {
    category = n == 1 ? 1 : 0;
    Send(frames[n]);
    // This frame's picture, not the one before.
    ASSERT_TRUE(test::Eventually([&] {
      tr_GetSceneVideo(&image);
      const double own = Psnr(frames[n].source);
      return own > 30.0 && (n == 0 || own > Psnr(frames[n - 1].source) + 1.0);
    })) << n;
  }
  category = 0;
  Logger().Close();
  std::filesystem::current_path(previous);
  const std::vector<std::string> texts = test::ReadLogTexts(logPath);
  const auto count = [&](const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
  };
  EXPECT_EQ(count("Start DecodeSceneVideo Function for NOX"), 1);
  EXPECT_EQ(count("DEBUG_SCENE_VIDEO_DECODER: Start Decoder "), 1);
  EXPECT_EQ(count("DEBUG_SCENE_VIDEO_DECODER: decoded image height: 960 width: 1280 size: 3686400"),
            1);
}

// Each H.264 unit refers to the one before: none may be left out when the
// drawing thread is slow to run (here: not at all) and the next header
// comes first.
TEST_F(SceneVideoStreamTest, ANoxFrameNotDecodedYetIsDecodedBeforeTheNextHeaderReplacesIt) {
  LibraryState& state = State();
  state.disconnectEvent.Set();
  Module<ImagingModule>().sceneVideoDrawingThread.Join();
  state.disconnectEvent.Reset();
  const std::vector<sim::SceneFrame> frames = test::SceneFrames(Settings(), 7);
  for (const sim::SceneFrame& frame : frames) Send(frame);
  ASSERT_EQ(tr_GetSceneVideo(&image), RC_SUCCESS);
  EXPECT_GT(Psnr(frames[5].source), 30.0) << "frame 5, decoded when frame 6 was announced";
  EXPECT_GT(Psnr(frames[5].source), Psnr(frames[4].source) + 1.0);
  Module<ImagingModule>().sceneVideoDrawingThread.Start("SceneVideoDrawing",
                                                        SceneVideoDrawingThread);
}

// A frame that never arrives whole breaks the chain: the frames after it
// are not handed out (they would show a picture decoded against a frame the
// decoder never saw) until the next key frame; a lost header is found by
// the frame numbers.
TEST_F(SceneVideoStreamTest, AfterALostNoxFrameOnlyTheNextKeyFrameIsHandedOut) {
  sim::SceneCameraSettings settings = Settings();
  settings.keyFrameInterval = 4;
  const std::vector<sim::SceneFrame> frames = test::SceneFrames(settings, 17);  // IDR 0, 4, 8...
  for (int n : {0, 1}) Send(frames[n]);
  ASSERT_TRUE(test::Eventually([&] {
    tr_GetSceneVideo(&image);
    return Psnr(frames[1].source) > 30.0;
  }));
  const auto withheld = [&](int lost, std::vector<int> after) {
    for (int n : after) Send(frames[n]);
    // The next header takes the last frame through the decoder, if the
    // drawing thread has not yet.
    sim::SceneCamera camera(settings);
    Dispatch(camera.datagrams(frames[after.back() + 1]).front());
    ASSERT_EQ(tr_GetSceneVideo(&image), RC_SUCCESS);
    EXPECT_GT(Psnr(frames[lost - 1].source), 30.0) << "still the frame before the loss";
    Send(frames[after.back() + 1]);
    ASSERT_TRUE(test::Eventually([&] {
      tr_GetSceneVideo(&image);
      return Psnr(frames[after.back() + 1].source) > 30.0;
    })) << "the key frame after the loss";
  };
  Send(frames[2], 1);  // only its header: its one fragment is lost
  withheld(2, {3});
  // Frame 5 lost whole, header and fragment.
  withheld(5, {6, 7});
  // Key frame 12 without its second fragment: its last one, come early,
  // would complete it with a hole.
  for (int n : {9, 10, 11}) Send(frames[n]);
  ASSERT_TRUE(test::Eventually([&] {
    tr_GetSceneVideo(&image);
    return Psnr(frames[11].source) > 30.0;
  }));
  sim::SceneCamera camera(settings);
  const std::vector<std::string> datagrams = camera.datagrams(frames[12]);
  ASSERT_GT(datagrams.size(), 3u);
  for (std::size_t i = 0; i < datagrams.size(); ++i) {
    if (i != 2) Dispatch(datagrams[i]);
  }
  withheld(12, {13, 14, 15});
}

TEST_F(SceneVideoStreamTest, TheGetterChecksConnectionDeviceVersionAndRecord) {
  EXPECT_EQ(tr_GetSceneVideo(nullptr), RC_WRONG_PARAMETER);
  struct Case {
    int kind, major, minor;
    int result;
  };
  const Case cases[] = {
      {1, 2, 11, RC_WRONG_DEVICE},
      {2, 2, 11, RC_WRONG_DEVICE},
      {7, 2, 11, RC_WRONG_DEVICE},
      {0, 2, 11, RC_WRONG_DEVICE},
      {5, 2, 0, RC_SERVER_VERSION_TOO_OLD},
      {6, 2, 0, RC_SERVER_VERSION_TOO_OLD},
      {5, 2, 1, RC_SUCCESS},
      {6, 2, 1, RC_SUCCESS},
  };
  for (const Case& c : cases) {
    UseTracker(c.kind, c.major, c.minor, 0);
    EXPECT_EQ(tr_GetSceneVideo(&image), c.result) << c.kind << " " << c.major << "." << c.minor;
  }
  State().connection.End();
  EXPECT_EQ(tr_GetSceneVideo(&image), RC_NOT_CONNECTED);
}

TEST_F(SceneVideoStreamTest, NothingIsDecodedWhileTheSwitchIsOff) {
  State().switches.sceneVideoStreaming = 0;
  Send(test::SceneFrames(Settings(), 1)[0]);
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(tr_GetSceneVideo(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageBuffer, nullptr);
}

void TR_API FirstCallback(ImageStruct) {}
void TR_API SecondCallback(ImageStruct) {}

TEST_F(SceneVideoStreamTest, ASecondCallbackKeepsTheFirst) {
  State().switches.sceneVideoStreaming = 0;
  tr_SetSceneVideoCallback(FirstCallback);
  EXPECT_EQ(State().switches.sceneVideoStreaming, 1);
  tr_SetSceneVideoCallback(SecondCallback);
  EXPECT_EQ(State().callbacks.sceneVideo.load(), &FirstCallback);
  tr_SetSceneVideoCallback(nullptr);
  EXPECT_EQ(State().callbacks.sceneVideo.load(), nullptr);
  tr_SetSceneVideoCallback(SecondCallback);
  EXPECT_EQ(State().callbacks.sceneVideo.load(), &SecondCallback);
}

}  // namespace
}  // namespace tiravo
