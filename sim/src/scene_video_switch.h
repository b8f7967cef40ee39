// Whether the scene camera streams: "ET_SSV" starts a new stream on ORM and
// NOX trackers (a JPEG or H.264 stream, the first frame a key frame), "ET_ESV"
// stops it. Neither is answered. The frames themselves are sent by the
// simulator's scene video thread, which watches this switch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_words.h"
#include "device.h"
#include "tiravo/sim/scene_camera.h"

namespace tiravo::sim {

class SceneVideoSwitch {
 public:
  using Replies = std::vector<std::string>;

  SceneVideoSwitch(std::function<DeviceIdentity()> device,
                   std::function<void(std::string_view)> log);

  // The command words it handles, for the engine's word table.
  static std::span<const CommandWord<SceneVideoSwitch>> words();
  void start(std::string_view arguments, Replies& replies);  // "ET_SSV"
  void stop(std::string_view arguments, Replies& replies);   // "ET_ESV"
  // A device without a scene camera ends the stream.
  void deviceChanged();

  // The encoding of the running stream; nothing while none runs.
  std::optional<SceneEncoding> encoding() const { return encoding_; }
  // Changes whenever a stream starts or stops.
  std::uint64_t generation() const { return generation_; }

 private:
  std::function<DeviceIdentity()> device_;
  std::function<void(std::string_view)> log_;
  std::optional<SceneEncoding> encoding_;
  std::uint64_t generation_ = 0;
};

}  // namespace tiravo::sim
