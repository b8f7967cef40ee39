#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "TiravoAPI.h"
#include "imaging/h264/h264_decoder_wrapper.h"
#include "imaging/h264/h264_parser.h"
#include "imaging/h264/parameter_set_block.h"
#include "imaging/h264/slice_start.h"
#include "imaging/scene_video_decoding.h"
#include "link/system_info.h"
#include "log_file.h"
#include "scene_frames.h"
#include "temp_dir.h"

namespace tiravo {
namespace {

using test::PacketOf;
using test::Psnr;
using test::SceneFrames;

sim::SceneCameraSettings NoxStream(bool parameterSetsOnKeyFrames, int keyFrameInterval = 50) {
  auto settings = sim::SceneCameraSettings::nox();
  settings.parameterSetsOnKeyFrames = parameterSetsOnKeyFrames;
  settings.keyFrameInterval = keyFrameInterval;
  return settings;
}

// Each unit gives its own picture at once: picture N matches source N, and
// matches it better than the source before it.
void ExpectEveryFrameAtOnce(const std::vector<sim::SceneFrame>& frames,
                            SceneVideoDecoder& decoder) {
  std::vector<std::uint8_t> image(1280 * 960 * 3);
  for (std::size_t n = 0; n < frames.size(); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    ASSERT_TRUE(decoder.DecodeSceneVideo(device_kind::kNox, PacketOf(frames[n]), image));
    const double own = Psnr(image, frames[n].source);
    EXPECT_GT(own, 30.0);
    if (n > 0) {
      EXPECT_GT(own, Psnr(image, frames[n - 1].source) + 1.0);
    }
  }
}

TEST(H264Decoder, BuiltInParameterSetsDecodeTheSimulatorStreamWithoutDelay) {
  // The stream carries no parameter sets: only the built-in ones make it
  // decodable. 60 frames cross the IDR frame at 50.
  const auto frames = SceneFrames(NoxStream(false), 60);
  ASSERT_TRUE(frames[0].keyFrame);
  ASSERT_TRUE(frames[50].keyFrame);
  ASSERT_FALSE(frames[49].keyFrame);
  SceneVideoDecoder decoder;
  ExpectEveryFrameAtOnce(frames, decoder);
  EXPECT_EQ(decoder.decoder().decodedFrames(), 60u);
  EXPECT_EQ(decoder.decoder().failedFrames(), 0u);
}

TEST(H264Decoder, StreamWithItsOwnParameterSetsDecodesToo) {
  SceneVideoDecoder decoder(0);  // slice threads of FFmpeg's choice
  ExpectEveryFrameAtOnce(SceneFrames(NoxStream(true, 10), 12), decoder);
}

TEST(H264Decoder, ParameterSetsGoInFrontOfTheFirstUnitOnly) {
  const auto frames = SceneFrames(NoxStream(false), 3);
  SceneVideoDecoder decoder;
  std::vector<std::uint8_t> image(1280 * 960 * 3);
  EXPECT_TRUE(decoder.firstPacket());
  ASSERT_TRUE(decoder.DecodeH264Buffer(PacketOf(frames[0]), image));
  EXPECT_FALSE(decoder.firstPacket());
  // The decoder saw the block in front of the first unit, whole ...
  const auto& parser = decoder.decoder().parser();
  EXPECT_EQ(parser.parameterSets().position, 0u);
  EXPECT_EQ(parser.parameterSets().length, tiravoapi::kParameterSetLength);
  EXPECT_EQ(parser.slice().position + parser.slice().length,
            tiravoapi::kParameterSetLength + frames[0].encoded.size());
  // ... and none in front of the next ones.
  for (int n = 1; n < 3; ++n) {
    ASSERT_TRUE(decoder.DecodeH264Buffer(PacketOf(frames[n]), image));
    EXPECT_FALSE(parser.parameterSets().present());
    EXPECT_TRUE(parser.slice().present());
  }
}

TEST(H264Decoder, WithoutParameterSetsTheFirstUnitGivesNoPicture) {
  const auto frames = SceneFrames(NoxStream(false), 1);
  H264DecoderWrapper decoder;
  std::vector<std::uint8_t> unit(frames[0].encoded.begin(), frames[0].encoded.end());
  unit.resize(unit.size() + tiravoapi::kPacketPaddingSize);
  std::vector<std::uint8_t> image(1280 * 960 * 3);
  EXPECT_FALSE(decoder.decodeToBuffer(unit.data(), frames[0].encoded.size(), image));
  EXPECT_EQ(decoder.failedFrames(), 1u);
}

TEST(H264Decoder, BuiltInBlockHoldsTheSequenceAndPictureParameterSets) {
  const auto& block = tiravoapi::parameterSetBlock;
  ASSERT_EQ(block.size(), 114u);
  const std::uint8_t startCode[] = {0, 0, 0, 1};
  EXPECT_TRUE(std::equal(startCode, startCode + 4, block.begin()));
  EXPECT_EQ(block[4], 0x27);  // SPS
  EXPECT_EQ(block[5], 100);   // High profile
  EXPECT_EQ(block[7], 40);    // level 4.0
  EXPECT_TRUE(std::equal(startCode, startCode + 4, block.begin() + 106));
  EXPECT_EQ(block[110], 0x28);  // PPS
}

TEST(H264Decoder, DecoderWrapperHandsOutThePictureSize) {
  const auto frames = SceneFrames(NoxStream(false), 1);
  H264DecoderWrapper decoder;
  const std::size_t length = tiravoapi::kParameterSetLength + frames[0].encoded.size();
  std::vector<std::uint8_t> input(length + tiravoapi::kPacketPaddingSize);
  std::copy_n(tiravoapi::parameterSetBlock.data(), tiravoapi::kParameterSetLength, input.data());
  std::copy_n(frames[0].encoded.data(), frames[0].encoded.size(),
              input.data() + tiravoapi::kParameterSetLength);
  // A buffer too small for the picture gets its first bytes, no more.
  std::vector<std::uint8_t> small(100, 0xAB);
  const auto size = decoder.decodeToBuffer(input.data(), length, std::span(small).first(90));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1280);
  EXPECT_EQ(size->height, 960);
  EXPECT_TRUE(std::equal(small.begin(), small.begin() + 90, frames[0].source.begin(),
                         [](std::uint8_t a, std::uint8_t b) { return std::abs(a - b) < 40; }));
  EXPECT_EQ(small[90], 0xAB);
}

TEST(H264Decoder, BrokenUnitsCostTheirFrameNotTheStream) {
  const auto frames = SceneFrames(NoxStream(false, 4), 9);  // IDR frames 0, 4, 8
  ASSERT_TRUE(frames[8].keyFrame);
  SceneVideoDecoder decoder;
  std::vector<std::uint8_t> image(1280 * 960 * 3);
  ASSERT_TRUE(decoder.DecodeH264Buffer(PacketOf(frames[0]), image));

  // Truncated to half: no picture.
  const std::string& whole = frames[1].encoded;
  const std::string half = whole.substr(0, whole.size() / 2);
  EXPECT_FALSE(decoder.DecodeH264Buffer({test::Bytes(half), 1280, 960}, image));
  // Cut inside the start code of the slice, and a lone start code.
  EXPECT_FALSE(decoder.DecodeH264Buffer({test::Bytes(whole.substr(0, 40)), 1280, 960}, image));
  const std::string startCode("\0\0\0\1", 4);
  EXPECT_FALSE(decoder.DecodeH264Buffer({test::Bytes(startCode), 1280, 960}, image));
  // Garbled slice data: whatever the decoder makes of it, nothing breaks.
  for (std::size_t cut : {whole.size() / 3, whole.size() - 10}) {
    std::string garbled = frames[2].encoded;
    for (std::size_t i = cut; i < std::min(garbled.size(), cut + 64); ++i) garbled[i] = '\xFF';
    decoder.DecodeH264Buffer({test::Bytes(garbled), 1280, 960}, image);
  }
  // Noise that is no H.264 at all.
  std::string noise(5000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 251);
  EXPECT_FALSE(decoder.DecodeH264Buffer({test::Bytes(noise), 1280, 960}, image));
  EXPECT_FALSE(decoder.DecodeH264Buffer({{}, 1280, 960}, image));

  // The next IDR frame decodes cleanly again, and so do the ones after it.
  ASSERT_TRUE(decoder.DecodeH264Buffer(PacketOf(frames[8]), image));
  EXPECT_GT(Psnr(image, frames[8].source), 30.0);
}

TEST(H264Decoder, SliceStartGivesKeyFramesAndFrameNumbers) {
  const auto frames = SceneFrames(NoxStream(true, 20), 21);  // IDR frames 0 and 20
  for (std::size_t n = 0; n < frames.size(); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const auto start = tiravoapi::ReadSliceStart(test::Bytes(frames[n].encoded));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->idr, n % 20 == 0);
    EXPECT_EQ(start->frameNumber, static_cast<int>(n % 20 % 16));
  }
  // Cut before the frame number, or no slice at all: nothing.
  const std::string& unit = frames[1].encoded;
  const std::size_t slice = unit.rfind(std::string("\0\0\0\1", 4));
  EXPECT_FALSE(tiravoapi::ReadSliceStart(test::Bytes(unit.substr(0, slice + 5))));
  EXPECT_FALSE(tiravoapi::ReadSliceStart(test::Bytes(unit.substr(0, slice))));
  EXPECT_FALSE(tiravoapi::ReadSliceStart({}));
}

// A lost unit leaves the decoder without the picture the next units refer
// to: what it makes of them is no picture of the scene (about 22 dB), so
// they give none until the next key frame, which decodes cleanly again.
TEST(H264Decoder, AfterALostUnitPicturesAreWithheldUntilTheNextKeyFrame) {
  test::TempDir dir;
  const std::string logPath = (dir.path() / "decoder.log").string();
  ApiLogger logger;
  ASSERT_EQ(logger.Open(log_mask::kErrors, logPath.c_str()), RC_SUCCESS);
  const auto frames = SceneFrames(NoxStream(false, 8), 26);  // IDR frames 0, 8, 16, 24
  SceneVideoDecoder decoder;
  decoder.setLogger(&logger, 0);
  std::vector<std::uint8_t> image(1280 * 960 * 3);
  const auto decodes = [&](int n) {
    const bool decoded = decoder.DecodeH264Buffer(PacketOf(frames[n]), image).has_value();
    if (decoded) {
      EXPECT_GT(Psnr(image, frames[n].source), 30.0) << "frame " << n;
    }
    return decoded;
  };
  for (int n : {0, 1, 2}) EXPECT_TRUE(decodes(n)) << n;
  // Frame 3 never arrives.
  for (int n : {4, 5, 6, 7}) EXPECT_FALSE(decodes(n)) << n;
  EXPECT_TRUE(decoder.waitingForKeyFrame());
  for (int n : {8, 9, 10}) EXPECT_TRUE(decodes(n)) << n;
  // A frame that did not arrive whole, told by the stream.
  decoder.FrameLost();
  EXPECT_FALSE(decodes(11));
  EXPECT_FALSE(decodes(12));
  EXPECT_TRUE(decodes(16));
  // A unit cut short, which gives no picture, breaks the chain as well.
  const std::string& whole = frames[17].encoded;
  EXPECT_FALSE(decoder.DecodeH264Buffer({test::Bytes(whole.substr(0, 30)), 1280, 960}, image));
  EXPECT_FALSE(decodes(18));
  EXPECT_TRUE(decodes(24));
  EXPECT_TRUE(decodes(25));
  logger.Close();
  const std::vector<std::string> texts = test::ReadLogTexts(logPath);
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "DecodeH264Buffer: frame lost (frame number 4 after 2): pictures withheld "
                       "until the next key frame"),
            1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "DecodeH264Buffer: frame lost (a frame did not arrive whole): pictures "
                       "withheld until the next key frame"),
            1);
}

// Replaces the user data of a unit without parameter sets by `payload`.
std::string WithUserData(const std::string& unit, const std::string& payload) {
  const std::string start("\0\0\0\1", 4);
  const std::size_t slice = unit.rfind(start);
  return start + "\x06\x05" + static_cast<char>(payload.size()) + payload + "\x80" +
         unit.substr(slice);
}

TEST(H264Decoder, LongUserDataIsLeftOutAndTheSliceDecodedAlone) {
  // User data that holds the start of the unit's slice: fed to the
  // decoder, it would be taken for a slice that ends too soon. Long user
  // data is left out, so the unit decodes.
  const auto frames = SceneFrames(NoxStream(false), 2);
  const std::string& real = frames[1].encoded;
  const std::string fakeSlice = real.substr(real.rfind(std::string("\0\0\0\1", 4)), 200);
  const std::string unit = WithUserData(real, "TRV" + std::string(10, 'a') + fakeSlice);
  SceneVideoDecoder decoder;
  std::vector<std::uint8_t> image(1280 * 960 * 3);
  ASSERT_TRUE(decoder.DecodeH264Buffer(PacketOf(frames[0]), image));
  ASSERT_TRUE(decoder.DecodeH264Buffer({test::Bytes(unit), 1280, 960}, image));
  EXPECT_GT(Psnr(image, frames[1].source), 30.0);
  const auto& parser = decoder.decoder().parser();
  EXPECT_EQ(parser.userDataPayload().length, 213u);
  EXPECT_EQ(parser.slice().position, unit.rfind(std::string("\0\0\0\1", 4)));
}

// A server that announces another size than it encodes: the picture is what
// decodes, with its own size, into a buffer sized for it; the log says so
// once for each size that differs.
TEST(H264Decoder, PictureOfAnotherSizeThanAnnouncedIsHandedOutWithItsOwnSize) {
  const auto frames = SceneFrames(NoxStream(false), 4);
  test::TempDir folder;
  const std::string logPath = (folder.path() / "decoder.log").string();
  ApiLogger logger;
  ASSERT_EQ(logger.Open(log_mask::kErrors, logPath.c_str()), RC_SUCCESS);
  SceneVideoDecoder decoder;
  decoder.setLogger(&logger, 0);
  for (const auto& [index, width, height] :
       {std::tuple{0, 640, 480}, std::tuple{1, 640, 480}, std::tuple{2, 2560, 1920}}) {
    SCOPED_TRACE(index);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height * 3);
    const auto size =
        decoder.DecodeH264Buffer({test::Bytes(frames[index].encoded), width, height}, image);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 1280);
    EXPECT_EQ(size->height, 960);
    ASSERT_EQ(image.size(), 1280u * 960 * 3);
    EXPECT_GT(test::Psnr(image, frames[index].source), 30.0);
  }
  // As announced again, then another size once more: logged again.
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(decoder.DecodeH264Buffer(PacketOf(frames[3]), image));
  EXPECT_EQ(image.size(), 1280u * 960 * 3);
  logger.Close();
  auto texts = test::ReadLogTexts(logPath);
  texts.erase(texts.begin());  // the status line
  texts.pop_back();            // the end line
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "DecodeH264Buffer: decoded picture of 1280 x 960, announced 640 x 480: handed out "
                "as decoded",
                "DecodeH264Buffer: decoded picture of 1280 x 960, announced 2560 x 1920: handed "
                "out as decoded"}));
}

TEST(SceneVideoDecoding, StreamDumpOnlyWithTheDebugCategory) {
  const auto frames = SceneFrames(NoxStream(false), 2);
  test::TempDir folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  std::vector<std::uint8_t> image(1280 * 960 * 3);
  {
    SceneVideoDecoder quiet;
    ASSERT_TRUE(quiet.DecodeH264Buffer(PacketOf(frames[0]), image));
  }
  const bool dumpedWhenOff = !std::filesystem::is_empty(folder.path());
  SceneVideoDecoder debugging;
  ApiLogger logger;
  debugging.setLogger(&logger, 1);
  ASSERT_TRUE(debugging.DecodeH264Buffer(PacketOf(frames[0]), image));
  ASSERT_TRUE(debugging.DecodeH264Buffer(PacketOf(frames[1]), image));
  std::filesystem::current_path(previous);
  EXPECT_FALSE(dumpedWhenOff);
  // The units as the decoder got them: the parameter sets, then both units.
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "NOXVideo_datacollector.h264"),
            tiravoapi::kParameterSetLength + frames[0].encoded.size() + frames[1].encoded.size());
}

TEST(SceneVideoDecoding, OnlyOrmAndNoxTrackersHaveSceneVideo) {
  const auto frames = SceneFrames(sim::SceneCameraSettings::orm(), 1);
  SceneVideoDecoder decoder;
  std::vector<std::uint8_t> image(640 * 480 * 3);
  EXPECT_TRUE(decoder.DecodeSceneVideo(device_kind::kOrm, PacketOf(frames[0]), image));
  EXPECT_FALSE(decoder.DecodeSceneVideo(device_kind::kLyn, PacketOf(frames[0]), image));
  EXPECT_TRUE(decoder.firstPacket());  // no H.264 unit was decoded
}

}  // namespace
}  // namespace tiravo
