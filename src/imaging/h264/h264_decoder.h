// The decoder of the NOX scene video: one complete access unit in, its
// picture out at once (no frame is held back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/h264/api_video_frame_picture.h"
#include "platform/h264.h"

namespace tiravoapi {

// Zero bytes that must follow every unit handed to a decoder: the codec's.
inline constexpr std::size_t kPacketPaddingSize = tiravo::platform::kH264PaddingSize;

class H264Decoder {
 public:
  virtual ~H264Decoder() = default;
  // `data` holds `length` bytes followed by kPacketPaddingSize zero bytes.
  // Returns the unit's picture, or null when it gave none.
  virtual std::unique_ptr<ApiVideoFramePicture> decodeCompletePaddedPacket(const std::uint8_t* data,
                                                                           std::size_t length) = 0;
  // Forgets the stream: the next unit must start a new one.
  virtual void resetDecoder() = 0;
};

}  // namespace tiravoapi
