// The eye camera: the engine component behind "ET_SIM" and "ET_EIM". While
// a client has asked for eye images (trackers other than unknown and custom
// ones), every camera frame that falls due at the picture rate is also sent
// as a grey picture of both eyes, consistent with that frame's sample: the
// pupil centres in the picture are the sample's pupil positions ("%PX
// %PY") scaled from the camera to the picture.
//
// On the wire, before each picture, a header: "ET_IMG width height" from
// servers before 2.7.13, "ET_IMG width height size" from then on. Then the
// picture: JPEG from LYN OEM trackers with server 2.9.15 or newer, else the
// Base64 text of the grey bytes with CR LF after every 76 characters; in
// datagrams of 50 000 bytes and a last one with the rest.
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
#include "eye_picture.h"
#include "tiravo/sim/types.h"

namespace tiravo::sim {

class EyeCamera {
 public:
  using Replies = std::vector<std::string>;

  static constexpr double kDefaultRate = 25.0;
  static constexpr double kMaxRate = 200.0;

  // What the camera reads of the engine's shared state; the engine outlives it.
  struct Links {
    const DeviceIdentity& device;
    const ServerVersion& version;
    std::function<void(std::string_view)> log;  // may be empty
  };

  explicit EyeCamera(Links links);

  // "ET_SIM <n>": start streaming; "ET_EIM": stop.
  // The command words it handles, for the engine's word table.
  static std::span<const CommandWord<EyeCamera>> words();
  void start(std::string_view arguments, Replies& replies);
  void stop(std::string_view arguments, Replies& replies);

  // Pictures a second (clamped to 0.1..kMaxRate) and the picture size
  // (each at least 1; servers before 2.7.13 announce only the sizes of
  // their table, so other sizes make no sense for them).
  void setRate(double perSecond);
  void setPictureSize(int width, int height);
  bool streaming() const { return streaming_; }

  // One camera frame: appends a picture's datagrams when one is due.
  void observe(std::int64_t timestampUs, const EyeScene& scene, Replies& out);

  // The datagrams of one picture: the header and the fragments.
  std::vector<std::string> pictureDatagrams(const std::vector<std::uint8_t>& grey) const;

 private:
  void log(std::string_view line) const;

  Links links_;
  bool streaming_ = false;
  double rate_ = kDefaultRate;
  int width_ = 320;
  int height_ = 240;
  std::optional<std::int64_t> nextPictureUs_;
  std::uint64_t pictureCount_ = 0;
};

}  // namespace tiravo::sim
