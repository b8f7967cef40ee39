// The encoders of the scene camera: a frame's source picture (24-bit
// blue-green-red) in, its encoded bytes out, in the form the tracker sends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tiravo/sim/scene_camera.h"

namespace tiravo::sim {

// One JPEG picture per frame, at the settings' quality or lower until it
// fits maxJpegBytes.
std::string EncodeSceneJpeg(const std::vector<std::uint8_t>& source,
                            const SceneCameraSettings& settings);

// The H.264 stream of NOX glasses through x264: one access unit a frame, no
// frame held back.
class SceneH264Encoder {
 public:
  // Throws std::runtime_error when x264 refuses the settings.
  explicit SceneH264Encoder(const SceneCameraSettings& settings);
  ~SceneH264Encoder();
  SceneH264Encoder(const SceneH264Encoder&) = delete;
  SceneH264Encoder& operator=(const SceneH264Encoder&) = delete;

  // Encodes frame `number`; `keyFrame` tells whether it became an IDR frame.
  std::string encode(const std::vector<std::uint8_t>& source, int number, bool& keyFrame);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tiravo::sim
