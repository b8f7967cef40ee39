#include "imaging/jpeg_bgr_decoder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/scene_video_decoding.h"
#include "scene_frames.h"

namespace tiravo {
namespace {

// 64 x 32: a blue, a green, a red and a white quarter, left to right.
std::vector<std::uint8_t> Quarters() {
  constexpr int kWidth = 64, kHeight = 32;
  const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::vector<std::uint8_t> pixels(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) pixels[(y * kWidth + x) * 3 + c] = colours[x / 16][c];
    }
  }
  return pixels;
}

std::vector<std::uint8_t> Jpeg(const std::vector<std::uint8_t>& bgr, int width, int height) {
  tjhandle handle = tjInitCompress();
  unsigned char* data = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(handle, bgr.data(), width, width * 3, height, TJPF_BGR, &data, &size,
                        TJSAMP_444, 95, 0),
            0);
  std::vector<std::uint8_t> jpeg(data, data + size);
  tjFree(data);
  tjDestroy(handle);
  return jpeg;
}

TEST(JpegBgrDecoder, KnownPictureComesOutBlueGreenRed) {
  const auto source = Quarters();
  const auto jpeg = Jpeg(source, 64, 32);
  std::vector<std::uint8_t> image(64 * 32 * 3);
  ASSERT_TRUE(DecodeJpegToBgr(jpeg, 64, 32, image));
  for (int quarter = 0; quarter < 4; ++quarter) {
    const std::size_t pixel = (16 * 64 + quarter * 16 + 8) * 3;  // the quarter's middle
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(image[pixel + c], source[pixel + c], 6) << "quarter " << quarter << " byte " << c;
    }
  }
  EXPECT_GT(test::Psnr(image, source), 30.0);
}

TEST(JpegBgrDecoder, RefusesWhatDoesNotFit) {
  const auto jpeg = Jpeg(Quarters(), 64, 32);
  std::vector<std::uint8_t> image(64 * 32 * 3);
  // Another size than announced, a buffer of another size, no data.
  EXPECT_FALSE(DecodeJpegToBgr(jpeg, 32, 64, image));
  EXPECT_FALSE(DecodeJpegToBgr(jpeg, 64, 16, std::span(image).first(64 * 16 * 3)));
  EXPECT_FALSE(DecodeJpegToBgr(jpeg, 64, 32, std::span(image).first(image.size() - 1)));
  EXPECT_FALSE(DecodeJpegToBgr({}, 64, 32, image));
  EXPECT_FALSE(DecodeJpegToBgr(jpeg, 0, 0, {}));
  // Cut short or no JPEG at all.
  EXPECT_FALSE(DecodeJpegToBgr(std::span(jpeg).first(jpeg.size() / 2), 64, 32, image));
  EXPECT_FALSE(DecodeJpegToBgr(std::span(jpeg).first(20), 64, 32, image));
  const std::vector<std::uint8_t> text(500, 'x');
  EXPECT_FALSE(DecodeJpegToBgr(text, 64, 32, image));
}

TEST(JpegBgrDecoder, OrmFramesOfTheSimulatorFitOneDatagramAndDecode) {
  const auto frames = test::SceneFrames(sim::SceneCameraSettings::orm(), 5);
  std::vector<std::uint8_t> image(640 * 480 * 3);
  for (std::size_t n = 0; n < frames.size(); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    EXPECT_LE(frames[n].encoded.size(), sim::kSceneFragmentBytes);
    ASSERT_TRUE(DecodeJPEGBuffer(test::PacketOf(frames[n]), image));
    const double own = test::Psnr(image, frames[n].source);
    EXPECT_GT(own, 30.0);
    if (n > 0) {
      EXPECT_GT(own, test::Psnr(image, frames[n - 1].source) + 1.0);
    }
  }
  EXPECT_FALSE(DecodeJPEGBuffer({{}, 640, 480}, image));
  EXPECT_FALSE(DecodeJPEGBuffer({test::Bytes(frames[0].encoded), 0, 480}, image));
}

}  // namespace
}  // namespace tiravo
