// The scene camera of head-mounted trackers: it films a synthetic scene (a
// tiled room, a disc that moves across it and the frame number in large
// digits) and encodes each frame as the tracker sends it. ORM trackers send
// one JPEG picture per frame, small enough for one datagram; NOX glasses send
// an H.264 stream (High profile, level 4.0, 1280 x 960, no B-frames, one
// slice per frame) in Annex B form, one access unit per frame:
//
//   [parameter sets, 114 bytes: SPS (NAL header 0x27), PPS (0x28)]  key frames only
//   SEI user data (0x06 0x05), payload starting with the tag "TRV"
//   the slice: 0x25 (IDR) or 0x21 (other frames)
//
// Every NAL unit starts with 00 00 00 01. Each frame also keeps its source
// picture (24-bit blue-green-red, rows top to bottom, no padding) so that a
// test can check a decoded frame against it. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tiravo::sim {

enum class SceneEncoding { Jpeg, H264 };

struct SceneCameraSettings {
  SceneEncoding encoding = SceneEncoding::H264;
  int width = 1280;
  int height = 960;
  // Frames a second (25 by default), for the time stamps and the motion.
  int rate = 25;
  // Frames from one IDR frame to the next (H.264).
  int keyFrameInterval = 50;
  // H.264: the constant quantiser of every frame.
  int quantizer = 20;
  // H.264: the parameter sets stand in front of each IDR frame; off, the
  // stream never carries them (a receiver must know them beforehand).
  bool parameterSetsOnKeyFrames = true;
  // JPEG: the quality of the first try; a frame that does not fit
  // maxJpegBytes is encoded again at lower qualities.
  int jpegQuality = 85;
  int maxJpegBytes = 50000;

  // The camera of ORM trackers (JPEG, 640 x 480) and of NOX glasses (H.264).
  static SceneCameraSettings orm();
  static SceneCameraSettings nox();
};

struct SceneFrame {
  int number = 0;  // counts from 0
  int width = 0;
  int height = 0;
  bool keyFrame = false;             // JPEG: always; H.264: an IDR frame
  std::vector<std::uint8_t> source;  // width * height * 3 bytes, blue-green-red
  std::string encoded;               // the JPEG picture or the access unit
};

// The three letters at the start of the SEI user-data payload of each unit.
inline constexpr std::string_view kSceneUserDataTag = "TRV";
// Scene data travels in datagrams of this size, the last one shorter.
inline constexpr std::size_t kSceneFragmentBytes = 50000;

class SceneCamera {
 public:
  // Throws std::runtime_error when the encoder cannot be set up (a size the
  // encoder refuses).
  explicit SceneCamera(SceneCameraSettings settings);
  ~SceneCamera();
  SceneCamera(const SceneCamera&) = delete;
  SceneCamera& operator=(const SceneCamera&) = delete;

  const SceneCameraSettings& settings() const { return settings_; }
  // Films, encodes and returns the next frame. Throws std::runtime_error
  // when the encoder fails.
  SceneFrame nextFrame();
  // The datagrams that carry a frame: the header ("ET_SVF width height size
  // frame word" for H.264, "ET_SVF width height size" for JPEG), then the
  // encoded bytes in fragments of kSceneFragmentBytes, the last one holding
  // the rest.
  std::vector<std::string> datagrams(const SceneFrame& frame) const;

 private:
  class Encoder;
  SceneCameraSettings settings_;
  std::unique_ptr<Encoder> encoder_;
  int nextNumber_ = 0;
};

// Draws frame `number` of the synthetic scene into `pixels` (width * height
// * 3 bytes, blue-green-red).
void DrawScene(int number, int rate, int width, int height, std::vector<std::uint8_t>& pixels);

}  // namespace tiravo::sim
