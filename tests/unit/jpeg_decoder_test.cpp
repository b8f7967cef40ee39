// The JPEG decoder: grey and blue-green-red pictures of known content, what
// does not fit refused for either kind, and the ORM frames of the simulator
// through the scene video decoder.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/scene_video_decoding.h"
#include "platform/jpeg.h"
#include "scene_frames.h"

namespace tiravo {
namespace {

using platform::JpegDecoder;
using platform::JpegPixels;

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// 64 x 32 in four quarters, left to right: blue, green, red and white in
// colour; 0, 80, 160 and 240 in grey.
std::vector<std::uint8_t> Quarters(JpegPixels pixels) {
  const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const std::size_t depth = platform::BytesPerPixel(pixels);
  std::vector<std::uint8_t> out(kWidth * kHeight * depth);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = (y * kWidth + x) * depth;
      if (pixels == JpegPixels::kGrey) {
        out[at] = static_cast<std::uint8_t>(x / 16 * 80);
      } else {
        for (int c = 0; c < 3; ++c) out[at + c] = colours[x / 16][c];
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> Jpeg(const std::vector<std::uint8_t>& source, JpegPixels pixels) {
  const bool grey = pixels == JpegPixels::kGrey;
  tjhandle handle = tjInitCompress();
  unsigned char* data = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(handle, source.data(), kWidth, kWidth * (grey ? 1 : 3), kHeight,
                        grey ? TJPF_GRAY : TJPF_BGR, &data, &size, grey ? TJSAMP_GRAY : TJSAMP_444,
                        95, 0),
            0);
  std::vector<std::uint8_t> jpeg(data, data + size);
  tjFree(data);
  tjDestroy(handle);
  return jpeg;
}

class JpegDecoderOfEachKind : public ::testing::TestWithParam<JpegPixels> {};

TEST_P(JpegDecoderOfEachKind, KnownPictureComesOutInItsPixelKind) {
  ASSERT_TRUE(platform::JpegDecodingAvailable());
  const auto source = Quarters(GetParam());
  JpegDecoder decoder;
  std::vector<std::uint8_t> image(source.size());
  // Twice: the decoder is reused from one picture to the next.
  for (int round = 0; round < 2; ++round) {
    std::fill(image.begin(), image.end(), std::uint8_t{77});
    ASSERT_TRUE(decoder.Decode(Jpeg(source, GetParam()), kWidth, kHeight, GetParam(), image));
    EXPECT_GT(test::Psnr(image, source), 30.0) << "round " << round;
  }
  const std::size_t depth = platform::BytesPerPixel(GetParam());
  for (int quarter = 0; quarter < 4; ++quarter) {
    const std::size_t pixel = (16 * kWidth + quarter * 16 + 8) * depth;  // the quarter's middle
    for (std::size_t c = 0; c < depth; ++c) {
      EXPECT_NEAR(image[pixel + c], source[pixel + c], 6) << "quarter " << quarter << " byte " << c;
    }
  }
}

TEST_P(JpegDecoderOfEachKind, RefusesWhatDoesNotFit) {
  const JpegPixels pixels = GetParam();
  const auto jpeg = Jpeg(Quarters(pixels), pixels);
  const std::size_t bytes = kWidth * kHeight * platform::BytesPerPixel(pixels);
  std::vector<std::uint8_t> image(bytes + 16, 0xEE);
  const std::span<std::uint8_t> exact = std::span(image).first(bytes);
  JpegDecoder decoder;
  // Another size than announced, a buffer one byte short, no data.
  EXPECT_FALSE(decoder.Decode(jpeg, kHeight, kWidth, pixels, exact));
  EXPECT_FALSE(decoder.Decode(jpeg, kWidth, kHeight / 2, pixels, exact));
  EXPECT_FALSE(decoder.Decode(jpeg, kWidth, kHeight, pixels, exact.first(bytes - 1)));
  EXPECT_FALSE(decoder.Decode({}, kWidth, kHeight, pixels, exact));
  EXPECT_FALSE(decoder.Decode(jpeg, 0, 0, pixels, {}));
  // Cut short or no JPEG at all.
  EXPECT_FALSE(decoder.Decode(std::span(jpeg).first(20), kWidth, kHeight, pixels, exact));
  const std::vector<std::uint8_t> text(500, 'x');
  EXPECT_FALSE(decoder.Decode(text, kWidth, kHeight, pixels, exact));
  // A picture cut in half decodes what it has or fails; it stays inside
  // its buffer either way.
  decoder.Decode(std::span(jpeg).first(jpeg.size() / 2), kWidth, kHeight, pixels, exact);
  for (std::size_t i = bytes; i < image.size(); ++i) ASSERT_EQ(image[i], 0xEE) << "byte " << i;
  // The decoder still works after all that.
  EXPECT_TRUE(decoder.Decode(jpeg, kWidth, kHeight, pixels, exact));
}

INSTANTIATE_TEST_SUITE_P(GreyAndBgr, JpegDecoderOfEachKind,
                         ::testing::Values(JpegPixels::kGrey, JpegPixels::kBgr),
                         [](const auto& kind) {
                           return std::string(kind.param == JpegPixels::kGrey ? "Grey" : "Bgr");
                         });

TEST(SceneJpegFrames, OrmFramesOfTheSimulatorFitOneDatagramAndDecode) {
  const auto frames = test::SceneFrames(sim::SceneCameraSettings::orm(), 5);
  std::vector<std::uint8_t> image(640 * 480 * 3);
  SceneVideoDecoder decoder;
  for (std::size_t n = 0; n < frames.size(); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    EXPECT_LE(frames[n].encoded.size(), sim::kSceneFragmentBytes);
    ASSERT_TRUE(decoder.DecodeJPEGBuffer(test::PacketOf(frames[n]), image));
    const double own = test::Psnr(image, frames[n].source);
    EXPECT_GT(own, 30.0);
    if (n > 0) {
      EXPECT_GT(own, test::Psnr(image, frames[n - 1].source) + 1.0);
    }
  }
  EXPECT_FALSE(decoder.DecodeJPEGBuffer({{}, 640, 480}, image));
  EXPECT_FALSE(decoder.DecodeJPEGBuffer({test::Bytes(frames[0].encoded), 0, 480}, image));
  EXPECT_FALSE(decoder.DecodeJPEGBuffer(test::PacketOf(frames[0]), std::span(image).first(100)));
}

}  // namespace
}  // namespace tiravo
