/*
 * Produces numbered video frames and cuts each one into the datagrams that carry it. nextFrame()
 * draws the scene into the frame's source picture and passes it to the Encoder, which feeds a
 * long-lived H.264 stream or makes a separate JPEG; datagrams() then turns the finished frame into
 * a text header followed by its fragments. The frame counter and the H.264 encoder carry over from
 * call to call, so a new stream needs a new camera.
 */
#include "tiravo/sim/scene_camera.h"

#include <string>

#include "scene_encoders.h"

namespace tiravo::sim {

SceneCameraSettings SceneCameraSettings::orm() {
  SceneCameraSettings settings;
  settings.encoding = SceneEncoding::Jpeg;
  settings.width = 640;
  settings.height = 480;
  return settings;
}

SceneCameraSettings SceneCameraSettings::nox() { return SceneCameraSettings{}; }

class SceneCamera::Encoder {
 public:
  explicit Encoder(const SceneCameraSettings& settings) {
    if (settings.encoding == SceneEncoding::H264)
      h264_ = std::make_unique<SceneH264Encoder>(settings);
  }
  std::string encode(const SceneCameraSettings& settings, const std::vector<std::uint8_t>& source,
                     int number, bool& keyFrame) {
    // Without an H.264 encoder the picture becomes a JPEG, which decodes on its own, so it counts
    // as a key frame.
    if (!h264_) {
      keyFrame = true;
      return EncodeSceneJpeg(source, settings);
    }
    return h264_->encode(source, number, keyFrame);
  }

 private:
  std::unique_ptr<SceneH264Encoder> h264_;
};

SceneCamera::SceneCamera(SceneCameraSettings settings)
    : settings_(settings), encoder_(std::make_unique<Encoder>(settings_)) {}

SceneCamera::~SceneCamera() = default;

SceneFrame SceneCamera::nextFrame() {
  SceneFrame frame;
  frame.number = nextNumber_++;
  frame.width = settings_.width;
  frame.height = settings_.height;
  DrawScene(frame.number, settings_.rate, frame.width, frame.height, frame.source);
  frame.encoded = encoder_->encode(settings_, frame.source, frame.number, frame.keyFrame);
  // A frame must end with a short fragment, which tells the receiver that it
  // is complete: a trailing zero byte, which H.264 and JPEG both ignore,
  // keeps the size off a multiple of the fragment size.
  if (frame.encoded.size() % kSceneFragmentBytes == 0) frame.encoded += '\0';
  return frame;
}

std::vector<std::string> SceneCamera::datagrams(const SceneFrame& frame) const {
  // The size includes the padding byte if nextFrame() added one, so it equals the sum of the
  // fragments below.
  std::string header = "ET_SVF " + std::to_string(frame.width) + " " +
                       std::to_string(frame.height) + " " + std::to_string(frame.encoded.size());
  if (settings_.encoding == SceneEncoding::H264) {
    header += " " + std::to_string(frame.number) + (frame.keyFrame ? " IDR" : " P");
  }
  std::vector<std::string> out{std::move(header)};
  // With a fragment size of F, 2F + 1 bytes go out as F, F and 1.
  for (std::size_t offset = 0; offset < frame.encoded.size(); offset += kSceneFragmentBytes) {
    out.push_back(frame.encoded.substr(offset, kSceneFragmentBytes));
  }
  return out;
}

}  // namespace tiravo::sim
