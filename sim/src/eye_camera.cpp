/*
 * Sends grey eye pictures at a set rate while a client has streaming switched on. The start and
 * stop commands only flip the state; observe, called per camera frame, decides whether a picture
 * is due, renders it and appends its header and fragments to the outgoing replies. Device and
 * version are read through references, so a change applies from the next picture.
 */
#include "eye_camera.h"

#include <algorithm>
#include <cmath>

#include "tiravo/sim/picture_encoding.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

constexpr int kJpegQuality = 90;

}  // namespace

std::span<const CommandWord<EyeCamera>> EyeCamera::words() {
  static constexpr CommandWord<EyeCamera> kWords[] = {{"ET_SIM", &EyeCamera::start},
                                                      {"ET_EIM", &EyeCamera::stop}};
  return kWords;
}

EyeCamera::EyeCamera(Links links) : links_(std::move(links)) {}

void EyeCamera::log(std::string_view line) const {
  if (links_.log) links_.log(line);
}

void EyeCamera::start(std::string_view, Replies&) {
  const DeviceKind kind = links_.device.kind;
  if (kind == DeviceKind::Unknown || kind == DeviceKind::Custom) {
    log("ET_SIM: this tracker has no eye images");
    return;
  }
  // A repeated start while streaming keeps the schedule; a fresh start makes the next frame due at
  // once.
  if (!streaming_) nextPictureUs_.reset();
  streaming_ = true;
}

void EyeCamera::stop(std::string_view, Replies&) { streaming_ = false; }

void EyeCamera::setRate(double perSecond) {
  // A NaN would pass through clamp unchanged, so non-finite rates become the default first. The
  // lower bound keeps the division in observe away from zero.
  rate_ = std::clamp(std::isfinite(perSecond) ? perSecond : kDefaultRate, 0.1, kMaxRate);
  nextPictureUs_.reset();
}

void EyeCamera::setPictureSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void EyeCamera::observe(std::int64_t timestampUs, const EyeScene& scene, Replies& out) {
  if (!streaming_) return;
  const auto period = static_cast<std::int64_t>(std::llround(1e6 / rate_));
  if (nextPictureUs_ && timestampUs < *nextPictureUs_) return;
  // Due pictures follow a fixed schedule; after a gap (the tracking paused)
  // it starts again from this frame.
  nextPictureUs_ = nextPictureUs_ && timestampUs - *nextPictureUs_ < period
                       ? *nextPictureUs_ + period
                       : timestampUs + period;
  const std::vector<std::uint8_t> grey = renderEyePicture(scene, width_, height_, ++pictureCount_);
  for (std::string& datagram : pictureDatagrams(grey)) out.push_back(std::move(datagram));
}

std::vector<std::string> EyeCamera::pictureDatagrams(const std::vector<std::uint8_t>& grey) const {
  const bool jpeg = links_.device.kind == DeviceKind::LynOem && links_.version.atLeast(2, 9, 15);
  std::string encoded;
  if (jpeg) {
    std::optional<std::string> compressed = greyJpeg(grey, width_, height_, kJpegQuality);
    if (!compressed) {
      log("eye camera: the JPEG encoder failed; picture not sent");
      return {};
    }
    encoded = std::move(*compressed);
  } else {
    encoded = base64WithLineBreaks(grey);
  }
  // The header follows the encoding because its size field counts encoded bytes, not pixels.
  std::string header = "ET_IMG";
  wire::appendInteger(header, width_);
  wire::appendInteger(header, height_);
  if (links_.version.atLeast(2, 7, 13)) {
    wire::appendInteger(header, static_cast<std::int64_t>(encoded.size()));
  }
  std::vector<std::string> datagrams{std::move(header)};
  for (std::string& fragment : fragments(encoded)) datagrams.push_back(std::move(fragment));
  return datagrams;
}

}  // namespace tiravo::sim
