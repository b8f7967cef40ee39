// The newest decoded picture of an image stream (eye images, scene video)
// and what is handed out of it: copies for the picture getter and, once per
// picture, the picture itself for the caller's callback. The stream decodes
// into a target of its own and publishes it only when the decode gave the
// whole picture, so a failed decode never replaces or tears the picture
// handed out.
//
// Three buffers take turns, so that no picture is copied on its way to the
// callback: the decoding target, the newest picture and the one the
// callback got last (often the newest itself). The callback's buffer is
// never decoded into until the next delivery, which is when its contract
// ends (valid until the next call).
//
// Not thread-safe: the owning stream's lock guards it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "TiravoAPI.h"

namespace tiravo {

class NewestPicture {
 public:
  // The buffer to decode the next picture into, resized to `bytes`; never
  // the newest picture's nor the one the callback got last.
  std::vector<std::uint8_t>& DecodingTarget(std::size_t bytes);
  // Makes the decoding target the newest picture, of width x height.
  void Publish(int width, int height);

  std::span<const std::uint8_t> Pixels() const { return buffers_[newest_]; }

  // The getter: a library-owned copy of the newest picture in `image`
  // (zero-sized with a null buffer before the first one).
  void FillCaller(ImageStruct& image) const;
  // Calls `callback` with the newest picture if it has not had it yet; its
  // buffer stays as it is until the next delivery. Nothing for a null
  // callback.
  void Deliver(ImageCallback callback);

  // Installs or removes a stream's callback in `installed`: null removes
  // it; a function while none is installed runs `startStream` (which
  // switches the stream on and asks the server for it) and is installed,
  // starting with the next picture; a function while one is installed
  // changes nothing.
  void SetCallback(ImageCallback callback, std::atomic<ImageCallback>& installed,
                   void (*startStream)());

 private:
  std::array<std::vector<std::uint8_t>, 3> buffers_;
  // Indexes into buffers_: decoding_ differs from the other two, which may
  // be the same buffer.
  std::size_t newest_ = 0;
  std::size_t delivered_ = 0;
  std::size_t decoding_ = 1;
  int width_ = 0;
  int height_ = 0;
  std::uint64_t sequence_ = 0;  // pictures published so far
  std::uint64_t deliveredSequence_ = 0;
};

}  // namespace tiravo
