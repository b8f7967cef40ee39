// Binary payloads of the receive loop: the encoded eye images and scene
// video frames, which the server cuts into datagrams of at most 50 000
// bytes after a text header ("ET_IMG", "ET_SVF") that announces their size.
// A datagram is told to be a payload by its length alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>

namespace tiravo {

// The largest datagram either way.
inline constexpr std::size_t kMaxDatagramBytes = 50000;

// Byte sizes announced by the newest "ET_IMG" and "ET_SVF" headers; 0 before
// the first one. Set by the header handlers of the image streams, read by
// the receive loop for every datagram.
struct PayloadPacketSizes {
  std::atomic<int> eyeImagePacketSize{0};
  std::atomic<int> sceneVideoPacketSize{0};
};

// The one pair of sizes.
PayloadPacketSizes& PendingPayloads();

enum class PayloadKind { kNone, kEyeImage, kSceneVideo };

// Which payload a datagram of `length` bytes is for the tracker `deviceKind`;
// kNone for a text datagram.
PayloadKind ClassifyPayload(int deviceKind, std::size_t length);

// Log the arrival and hand the bytes to the picture assembly of the stream,
// which lives in the imaging module above the receive loop (UpwardCalls).
void HandleEyeImageData(std::span<const unsigned char> data);
void HandleSceneVideoData(std::span<const unsigned char> data);

}  // namespace tiravo
