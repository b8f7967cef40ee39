// The newest decoded picture of an image stream (eye images, scene video)
// and what is handed out of it: copies for the picture getter and, once per
// picture, for the caller's callback. The stream decodes into a target of
// its own and publishes it only when the decode gave the whole picture, so
// a failed decode never replaces or tears the picture handed out.
//
// Not thread-safe: the owning stream's lock guards it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "TiravoAPI.h"

namespace tiravo {

class NewestPicture {
 public:
  // The buffer to decode the next picture into, resized to `bytes`.
  std::vector<std::uint8_t>& DecodingTarget(std::size_t bytes);
  // Makes the decoding target the newest picture, of width x height.
  void Publish(int width, int height);

  std::span<const std::uint8_t> Pixels() const { return picture_; }

  // The getter: a library-owned copy of the newest picture in `image`
  // (zero-sized with a null buffer before the first one).
  void FillCaller(ImageStruct& image) const;
  // Calls `callback` with a copy of a picture it has not had yet; the copy
  // stays valid until the next delivery. Nothing for a null callback.
  void Deliver(ImageCallback callback);

  // Installs or removes a stream's callback in `installed`: null removes
  // it; a function while none is installed runs `startStream` (which
  // switches the stream on and asks the server for it) and is installed,
  // starting with the next picture; a function while one is installed
  // changes nothing.
  void SetCallback(ImageCallback callback, std::atomic<ImageCallback>& installed,
                   void (*startStream)());

 private:
  std::vector<std::uint8_t> picture_;
  int width_ = 0;
  int height_ = 0;
  std::uint64_t sequence_ = 0;  // pictures published so far
  std::vector<std::uint8_t> decoding_;

  std::vector<std::uint8_t> delivered_;  // the copy the callback got last
  std::uint64_t deliveredSequence_ = 0;
};

}  // namespace tiravo
