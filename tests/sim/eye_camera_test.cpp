// The eye camera: pictures on "ET_SIM" until "ET_EIM", their header and
// encoding by server version, and pupils where the samples put them.
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raw_udp_client.h"

namespace tiravo::sim::test {
namespace {

using Grey = std::vector<std::uint8_t>;

struct Picture {
  std::vector<std::string> header;     // tokens of the "ET_IMG" header
  std::vector<std::size_t> fragments;  // datagram lengths
  std::string encoded;
  std::vector<std::string> sample;  // tokens of the sample sent just before
};

Grey decodeBase64(std::string_view text) {
  Grey out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=')
      break;
    else
      continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(bits >> 16));
      out.push_back(static_cast<std::uint8_t>(bits >> 8));
      out.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  return out;
}

std::optional<Grey> decodeJpeg(const std::string& jpeg, int width, int height) {
  tjhandle handle = tjInitDecompress();
  int w = 0, h = 0, sub = 0, space = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.data()));
  std::optional<Grey> out;
  if (tjDecompressHeader3(handle, bytes, jpeg.size(), &w, &h, &sub, &space) == 0 && w == width &&
      h == height) {
    Grey grey(static_cast<std::size_t>(w * h));
    if (tjDecompress2(handle, bytes, jpeg.size(), grey.data(), w, w, h, TJPF_GRAY, 0) == 0) {
      out = std::move(grey);
    }
  }
  tjDestroy(handle);
  return out;
}

// The centre of the darkest pixels in one half of the picture (the pupil of
// that eye); nothing when there are none (the eye is closed).
std::optional<std::pair<double, double>> darkestBlob(const Grey& grey, int width, int height,
                                                     bool rightHalf) {
  double sumX = 0, sumY = 0, count = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = rightHalf ? width / 2 : 0; x < (rightHalf ? width : width / 2); ++x) {
      const int g = grey[static_cast<std::size_t>(y * width + x)];
      if (g < 60) {
        const double weight = 60 - g;
        sumX += (x + 0.5) * weight;
        sumY += (y + 0.5) * weight;
        count += weight;
      }
    }
  }
  if (count == 0) return std::nullopt;
  return std::pair{sumX / count, sumY / count};
}

class EyeCameraTest : public SimulatorTest {
 protected:
  void startCamera(DeviceKind device, ServerVersion version) {
    SimulatorConfig config;
    config.device = device;
    config.version = version;
    startSimulator(config);
    send("ET_FRM \"%PX %PY\"");
    send("ET_STR");
    send("ET_SIM 10");
    sync();
  }

  // The next whole picture, with the sample sent just before it. A picture
  // whose sample went by unseen (during the sync before it, whose reply can
  // come between a frame's sample and its picture) is passed over.
  std::optional<Picture> nextPicture() {
    Picture picture;
    std::vector<std::string> lastSample;
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
      const auto datagram = client.receive(2000ms);
      if (!datagram) return std::nullopt;
      if (startsWith(datagram->text, "ET_SPL")) {
        lastSample = splitTokens(datagram->text);
      } else if (startsWith(datagram->text, "ET_IMG")) {
        picture = {};
        if (!lastSample.empty()) picture.header = splitTokens(datagram->text);
        picture.sample = lastSample;
      } else if (!picture.header.empty() && !startsWith(datagram->text, "ET_")) {
        picture.fragments.push_back(datagram->text.size());
        picture.encoded += datagram->text;
        if (datagram->text.size() < 50000 ||
            (picture.header.size() == 4 &&
             picture.encoded.size() == std::stoul(picture.header[3]))) {
          return picture;
        }
      }
    }
    return std::nullopt;
  }

  // Each open eye's darkest blob lies on the sample's pupil position
  // scaled from the 1280 x 1024 camera to the picture. Servers before
  // 2.10.0 send the positions times 32.
  void expectPupilsOfTheSample(const Picture& picture, const Grey& grey, double wire = 1.0) {
    ASSERT_EQ(picture.sample.size(), 5u) << "a binocular sample with both pupils";
    const double scaleX = 320.0 / 1280.0 / wire;
    const double scaleY = 240.0 / 1024.0 / wire;
    const double pupils[2][2] = {{std::stod(picture.sample[1]), std::stod(picture.sample[3])},
                                 {std::stod(picture.sample[2]), std::stod(picture.sample[4])}};
    for (int eye = 0; eye < 2; ++eye) {
      // The camera faces the user, so which half shows an eye depends on
      // whether the server mirrors its pictures: the half the sample names.
      const auto blob = darkestBlob(grey, 320, 240, pupils[eye][0] * scaleX >= 160.0);
      if (!blob) continue;  // a blink
      EXPECT_NEAR(blob->first, pupils[eye][0] * scaleX, 1.0) << "eye " << eye;
      EXPECT_NEAR(blob->second, pupils[eye][1] * scaleY, 1.0) << "eye " << eye;
    }
  }
};

TEST_F(EyeCameraTest, ANewServerSendsBase64WithItsSizeAndLineBreaks) {
  startCamera(DeviceKind::Lyn, {2, 11, 3});
  int open = 0;
  for (int i = 0; i < 6; ++i) {
    const auto picture = nextPicture();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->header.size(), 4u);
    EXPECT_EQ(picture->header[1], "320");
    EXPECT_EQ(picture->header[2], "240");
    EXPECT_EQ(picture->encoded.size(), 105094u);
    EXPECT_EQ(std::stoul(picture->header[3]), picture->encoded.size());
    EXPECT_EQ(picture->encoded.substr(76, 2), "\r\n");
    const Grey grey = decodeBase64(picture->encoded);
    ASSERT_EQ(grey.size(), 76800u);
    expectPupilsOfTheSample(*picture, grey);
    open += darkestBlob(grey, 320, 240, false) ? 1 : 0;
  }
  EXPECT_GT(open, 0);
}

TEST_F(EyeCameraTest, AnOldServerLeavesTheSizeToItsTable) {
  startCamera(DeviceKind::Quova, {2, 7, 12});
  const auto picture = nextPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->header, (std::vector<std::string>{"ET_IMG", "320", "240"}));
  EXPECT_EQ(picture->fragments, (std::vector<std::size_t>{50000, 50000, 5094}));
  EXPECT_EQ(decodeBase64(picture->encoded).size(), 76800u);
}

TEST_F(EyeCameraTest, ALynOemTrackerSendsJpegFrom2_9_15) {
  startCamera(DeviceKind::LynOem, {2, 9, 15});
  for (int i = 0; i < 3; ++i) {
    const auto picture = nextPicture();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->header.size(), 4u);
    EXPECT_EQ(std::stoul(picture->header[3]), picture->encoded.size());
    EXPECT_EQ(picture->encoded.substr(0, 2), "\xFF\xD8");
    const auto grey = decodeJpeg(picture->encoded, 320, 240);
    ASSERT_TRUE(grey);
    expectPupilsOfTheSample(*picture, *grey, 32.0);
  }
}

TEST_F(EyeCameraTest, ALynOemTrackerBefore2_9_15SendsBase64) {
  startCamera(DeviceKind::LynOem, {2, 9, 14});
  const auto picture = nextPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->encoded.size(), 105094u);
}

TEST_F(EyeCameraTest, StopsOnEimAndNeverStreamsForCustomOrUnknownTrackers) {
  startCamera(DeviceKind::Lyn, {2, 11, 3});
  ASSERT_TRUE(nextPicture());
  send("ET_EIM");
  sync();
  EXPECT_TRUE(client.waitForQuiet("ET_IMG"));

  for (DeviceKind kind : {DeviceKind::Custom, DeviceKind::Unknown}) {
    sim->configure([&](auto& s) { s.device = kind; });
    send("ET_SIM 10");
    sync();
    EXPECT_FALSE(client.receiveWord("ET_IMG", 300ms));
  }
}

TEST_F(EyeCameraTest, TimingPicturesComeAtTheSetRate) {
  startCamera(DeviceKind::Lyn, {2, 11, 3});
  for (double rate : {25.0, 50.0}) {
    sim->configure([&](auto& s) { s.eyeImageRate = rate; });
    client.drain();
    int headers = 0;
    for (const Datagram& d : client.collect(2000ms)) headers += startsWith(d.text, "ET_IMG");
    EXPECT_NEAR(headers, 2 * rate, 0.1 * 2 * rate) << rate;
  }
}

}  // namespace
}  // namespace tiravo::sim::test
