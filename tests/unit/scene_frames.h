// Frames of the simulator's scene camera for the decoder tests, and the
// peak signal-to-noise ratio of a decoded picture against its source.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/scene_video_decoding.h"
#include "tiravo/sim/scene_camera.h"

namespace tiravo::test {

inline double Psnr(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> source) {
  // Pictures that cannot be compared score 0, which fails any quality threshold above that.
  if (picture.size() != source.size() || picture.empty()) return 0.0;
  double squares = 0.0;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const double difference = static_cast<double>(picture[i]) - source[i];
    squares += difference * difference;
  }
  // Identical pictures would divide by zero below; 99 stands for a perfect match.
  if (squares == 0.0) return 99.0;
  // If each byte is off by 1, the mean square is 1 and the result about 48.1 dB.
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(picture.size()) / squares);
}

inline std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The packet only points into `frame.encoded`, so the frame must outlive it.
inline SceneFramePacket PacketOf(const sim::SceneFrame& frame) {
  return {Bytes(frame.encoded), frame.width, frame.height};
}

// One camera films all the frames, so they form a continuous stream.
inline std::vector<sim::SceneFrame> SceneFrames(sim::SceneCameraSettings settings, int count) {
  sim::SceneCamera camera(settings);
  std::vector<sim::SceneFrame> frames;
  for (int i = 0; i < count; ++i) frames.push_back(camera.nextFrame());
  return frames;
}

}  // namespace tiravo::test
