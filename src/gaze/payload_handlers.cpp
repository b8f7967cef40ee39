/*
 * Recognises picture fragments among the received datagrams by length and forwards them to the
 * assembly functions found through Upward(). The classification relies on the sizes announced
 * beforehand, so those must be stored before the fragments arrive.
 */
#include "gaze/payload_handlers.h"

#include "gaze/gaze_module.h"
#include "link/system_info.h"
#include "log/api_logger.h"
#include "state/upward_calls.h"

namespace tiravo {
namespace {

// The last fragment of a payload holds the size modulo the datagram size.
bool IsLastFragmentLength(std::size_t length, int packetSize) {
  // An empty datagram is no fragment, even for a size that is a multiple.
  return packetSize > 0 && length > 0 &&
         length == static_cast<std::size_t>(packetSize) % kMaxDatagramBytes;
}

// A stream with no assembly function set drops its fragments.
void PassFragment(void (*assembly)(std::span<const unsigned char>),
                  std::span<const unsigned char> data) {
  if (assembly != nullptr) assembly(data);
}

}  // namespace

PayloadPacketSizes& PendingPayloads() { return Module<GazeModule>().payloadPacketSizes; }

PayloadKind ClassifyPayload(int deviceKind, std::size_t length) {
  const PayloadPacketSizes& sizes = PendingPayloads();
  const int sceneVideoSize = sizes.sceneVideoPacketSize.load(std::memory_order_relaxed);
  if (deviceKind == device_kind::kNox) {
    // NOX glasses send scene video only.
    if (length == kMaxDatagramBytes || IsLastFragmentLength(length, sceneVideoSize)) {
      return PayloadKind::kSceneVideo;
    }
    return PayloadKind::kNone;
  }
  // Here scene video is recognised only when its whole announced size arrives as one datagram. The
  // test comes first, so a length that fits both streams counts as scene video.
  if (sceneVideoSize > 0 && length == static_cast<std::size_t>(sceneVideoSize)) {
    return PayloadKind::kSceneVideo;
  }
  // An announced size of 120000 arrives as 50000, 50000 and 20000 bytes: the first two match the
  // full length, the last one 120000 % 50000.
  if (length == kMaxDatagramBytes ||
      IsLastFragmentLength(length, sizes.eyeImagePacketSize.load(std::memory_order_relaxed))) {
    return PayloadKind::kEyeImage;
  }
  return PayloadKind::kNone;
}

void HandleEyeImageData(std::span<const unsigned char> data) {
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kReceived, "ET_IMG video data received");
  logger.LogCategory(logger.categories().eyeImage, "ET_IMG video data received");
  PassFragment(Upward().eyeImageFragment, data);
}

void HandleSceneVideoData(std::span<const unsigned char> data) {
  Logger().LogMask(log_mask::kReceived, "ET_SVF video data received");
  PassFragment(Upward().sceneVideoFragment, data);
}

}  // namespace tiravo
