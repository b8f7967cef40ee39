/*
 * Tests SceneCamera directly, without a simulator or a socket, by taking its output apart byte by
 * byte. nextFrame() yields a numbered frame with its source picture and encoded bytes, and
 * datagrams() turns that frame into a text header followed by the encoded bytes in pieces. The
 * H.264 layout is compared through NalHeaders, which reduces a unit to its list of header bytes.
 */
#include "tiravo/sim/scene_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tiravo::sim {
namespace {

// The length is needed: without it the string would end at the first zero byte and be empty.
const std::string kStart("\0\0\0\1", 4);

// The NAL header bytes of a unit, in order, at each 4-byte start code.
std::vector<std::uint8_t> NalHeaders(const std::string& unit) {
  std::vector<std::uint8_t> headers;
  // A start code at the very end has no header byte after it and is left out.
  for (std::size_t at = unit.find(kStart); at != std::string::npos && at + 4 < unit.size();
       at = unit.find(kStart, at + 4)) {
    headers.push_back(static_cast<std::uint8_t>(unit[at + 4]));
  }
  return headers;
}

TEST(SceneCamera, NoxUnitsHaveTheGlassesLayout) {
  auto settings = SceneCameraSettings::nox();
  // With an interval of 5, frames 0 and 5 of the seven are key frames, so the loop also sees a key
  // frame in mid-stream.
  settings.keyFrameInterval = 5;
  SceneCamera camera(settings);
  std::size_t largest = 0;
  for (int n = 0; n < 7; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const SceneFrame frame = camera.nextFrame();
    EXPECT_EQ(frame.number, n);
    EXPECT_EQ(frame.width, 1280);
    EXPECT_EQ(frame.height, 960);
    EXPECT_EQ(frame.source.size(), 1280u * 960u * 3u);
    EXPECT_EQ(frame.keyFrame, n % 5 == 0);
    ASSERT_EQ(frame.encoded.compare(0, 4, kStart), 0);
    // [SPS, PPS on IDR frames] SEI, then one slice: 0x25 0x88 or 0x21 0x9A/0x9B.
    const auto headers = NalHeaders(frame.encoded);
    const std::vector<std::uint8_t> expected =
        frame.keyFrame ? std::vector<std::uint8_t>{0x27, 0x28, 0x06, 0x25}
                       : std::vector<std::uint8_t>{0x06, 0x21};
    EXPECT_EQ(headers, expected);
    // Offsets from `sei`: 0 to 3 start code, 4 the header 0x06, 5 the payload type 0x05, 6 the
    // payload size, 7 to 9 the tag.
    const std::size_t sei = frame.encoded.find(kStart + "\x06\x05");
    ASSERT_NE(sei, std::string::npos);
    EXPECT_EQ(frame.encoded.substr(sei + 7, 3), kSceneUserDataTag);
    EXPECT_GT(static_cast<unsigned char>(frame.encoded[sei + 6]), 27);  // payload size
    // The slice is the last NAL unit, so the last start code finds it; its header is at +4 and the
    // byte checked here at +5.
    const std::size_t slice = frame.encoded.rfind(kStart);
    const auto second = static_cast<std::uint8_t>(frame.encoded[slice + 5]);
    if (frame.keyFrame) {
      EXPECT_EQ(frame.encoded.find(kStart + "\x27"), 0u);
      EXPECT_EQ(second, 0x88);
    } else {
      EXPECT_TRUE(second == 0x9A || second == 0x9B) << int{second};
    }
    largest = std::max(largest, frame.encoded.size());
  }
  // Key frames of the textured scene need several fragments.
  EXPECT_GT(largest, 2 * kSceneFragmentBytes);
}

TEST(SceneCamera, FramesDifferAndKeepTheirSource) {
  // Equal arguments must draw equal pictures, while the next frame number must change the picture.
  std::vector<std::uint8_t> first, again, next;
  DrawScene(3, 25, 320, 240, first);
  DrawScene(3, 25, 320, 240, again);
  DrawScene(4, 25, 320, 240, next);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, next);
}

TEST(SceneCamera, DatagramsAreTheHeaderAndFragments) {
  SceneCamera nox(SceneCameraSettings::nox());
  const SceneFrame frame = nox.nextFrame();
  const auto datagrams = nox.datagrams(frame);
  std::istringstream header(datagrams.at(0));
  std::string word, kind;
  int width = 0, height = 0, number = -1;
  std::size_t size = 0;
  header >> word >> width >> height >> size >> number >> kind;
  EXPECT_EQ(word, "ET_SVF");
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 960);
  EXPECT_EQ(size, frame.encoded.size());
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(kind.empty());
  // One header plus the size divided by the fragment size, rounded up: one byte more than a full
  // fragment makes two fragments, three datagrams in all.
  ASSERT_EQ(datagrams.size(), 1 + (size + kSceneFragmentBytes - 1) / kSceneFragmentBytes);
  std::string joined;
  for (std::size_t i = 1; i < datagrams.size(); ++i) {
    if (i + 1 < datagrams.size()) {
      EXPECT_EQ(datagrams[i].size(), kSceneFragmentBytes);
    }
    joined += datagrams[i];
  }
  EXPECT_EQ(joined, frame.encoded);
  // The last fragment is always the short one that completes the frame.
  EXPECT_NE(size % kSceneFragmentBytes, 0u);

  // The ORM header ends after the size, with no frame number or kind, and the whole picture has to
  // fit into a single fragment.
  SceneCamera orm(SceneCameraSettings::orm());
  const SceneFrame picture = orm.nextFrame();
  const auto ormDatagrams = orm.datagrams(picture);
  ASSERT_EQ(ormDatagrams.size(), 2u);
  EXPECT_EQ(ormDatagrams[0], "ET_SVF 640 480 " + std::to_string(picture.encoded.size()));
  EXPECT_EQ(ormDatagrams[1], picture.encoded);
  EXPECT_LE(picture.encoded.size(), kSceneFragmentBytes);
  EXPECT_EQ(picture.encoded.compare(0, 2, "\xFF\xD8"), 0);  // a JPEG picture
}

}  // namespace
}  // namespace tiravo::sim
