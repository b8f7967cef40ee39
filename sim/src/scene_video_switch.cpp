/*
 * Holds the wanted state of the scene stream as an encoding and a generation count. Commands and
 * device changes raise the count when they alter the stream, so a watcher that compares counts
 * notices even a restart with the same encoding. There is no lock here: callers on different
 * threads must provide one.
 */
#include "scene_video_switch.h"

#include <utility>

namespace tiravo::sim {

std::span<const CommandWord<SceneVideoSwitch>> SceneVideoSwitch::words() {
  static constexpr CommandWord<SceneVideoSwitch> kWords[] = {{"ET_SSV", &SceneVideoSwitch::start},
                                                             {"ET_ESV", &SceneVideoSwitch::stop}};
  return kWords;
}

SceneVideoSwitch::SceneVideoSwitch(std::function<DeviceIdentity()> device,
                                   std::function<void(std::string_view)> log)
    : device_(std::move(device)), log_(std::move(log)) {}

void SceneVideoSwitch::start(std::string_view, Replies&) {
  const DeviceIdentity device = device_();
  if (!device.hasSceneCamera()) {
    if (log_) log_("ET_SSV: this tracker has no scene camera");
    return;
  }
  // Every start is a new stream, even while one runs.
  encoding_ = device.kind == DeviceKind::Nox ? SceneEncoding::H264 : SceneEncoding::Jpeg;
  ++generation_;
}

void SceneVideoSwitch::stop(std::string_view, Replies&) {
  // Stopping an idle switch leaves the generation alone, as no stream has changed.
  if (!encoding_) return;
  encoding_.reset();
  ++generation_;
}

void SceneVideoSwitch::deviceChanged() {
  const DeviceIdentity device = device_();
  const auto wanted = device.kind == DeviceKind::Nox ? SceneEncoding::H264 : SceneEncoding::Jpeg;
  // A change between devices that share an encoding lets the stream run on.
  if (encoding_ && (!device.hasSceneCamera() || *encoding_ != wanted)) {
    encoding_.reset();
    ++generation_;
  }
}

}  // namespace tiravo::sim
